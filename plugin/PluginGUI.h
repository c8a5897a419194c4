// The plug-in's editor object as the core and the format adapters see it. The product's GUI
// hook makes one per instance; the core owns it from construction to destruction, hands it
// the connections record while connected and brackets every state load with it.
#pragma once

#include <cstdint>

#include "core/EventProvider.h"
#include "core/Geometry2D.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::Plugin {

class IPluginGUIConnections;

// An X window id; 0 is none.
using PluginWindowHandle = std::uintptr_t;

struct CPluginGUIBounds {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Its own state is written under the plug-in state's "GUI" key.
class IPluginGUI : public virtual Serialization::ISerializable {
 public:
  // Null disconnects.
  virtual void SetConnections(const IPluginGUIConnections* connections) = 0;
  // False for a null parent.
  virtual bool Open(PluginWindowHandle parent) = 0;
  virtual void Close() = 0;
  virtual bool SetScaleFactor(double scale) = 0;
  virtual void Show(bool shown) = 0;
  virtual void SetBounds(const CPluginGUIBounds& bounds) = 0;
  virtual bool IsReservedFlagSet() = 0;
  virtual Core::C2DSize* GetSize(Core::C2DSize* size) = 0;
  virtual const char* GetReservedText() = 0;
  virtual PluginWindowHandle GetHandle() = 0;
  virtual Core::IEventProvider& GetSizeChangedEvents() = 0;
  // Notified when a plug-in change reaches the editor; the core relays them as its changes.
  virtual Core::IEventProvider& GetValueChangeEvents() = 0;
  virtual double GetDisplayScale() = 0;
  virtual Core::IEventProvider& GetSkinHostEvents() = 0;
  // Around every read of a plug-in state, from any thread.
  virtual void BeginStateLoad() = 0;
  virtual void EndStateLoad() = 0;
  // How the owner ends the object. One that runs a nested loop on this thread (a box, a
  // dialog, a menu) goes once that loop has returned, so that no frame returns into it.
  virtual void Release() { delete this; }
  virtual ~IPluginGUI() = default;
};

}  // namespace Wexel::Audio::Plugin
