// Small state interfaces: enabled state and refresh time.
#pragma once

#include "core/EventProvider.h"

namespace Wexel::Core {

class IConstEnable {
 public:
  virtual bool IsEnabled() = 0;
  // Notified when the enabled state changes.
  virtual IEventProvider& GetEnableEvents() = 0;
  virtual ~IConstEnable() = default;
};

class IEnable : public virtual IConstEnable {
 public:
  virtual void Enable(bool enable) = 0;
  virtual ~IEnable() = default;
};

class IRefreshTime {
 public:
  virtual void SetRefreshTime(int milliseconds) = 0;
  virtual int GetRefreshTime() = 0;
  virtual ~IRefreshTime() = default;
};

}  // namespace Wexel::Core
