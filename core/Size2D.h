// The size interfaces of every object that has a 2D extent (drawers, widgets,
// windows, layout cells).
#pragma once

#include "core/EventProvider.h"
#include "core/Geometry2D.h"

namespace Wexel::Graphics {

class IConst2DSize {
 public:
  virtual Core::C2DSize GetSize() = 0;
  // Notified when the size changes.
  virtual Core::IEventProvider& GetSizeEvents() = 0;
  virtual ~IConst2DSize() = default;
};

class I2DSize : public virtual IConst2DSize {
 public:
  virtual void SetSize(const Core::C2DSize& size) = 0;
  ~I2DSize() override = default;
};

}  // namespace Wexel::Graphics
