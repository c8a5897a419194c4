// An editor object for adapter tests: records the windows it is opened in, closing and
// showing, reports the size a test sets and raises its size event when told.
#pragma once

#include <vector>

#include "core/EventProvider.h"
#include "plugin/PluginGUI.h"

namespace PluginTesting {

class CFakePluginGUI : public Wexel::Audio::Plugin::IPluginGUI {
 public:
  using Handle = Wexel::Audio::Plugin::PluginWindowHandle;
  void SetConnections(const Wexel::Audio::Plugin::IPluginGUIConnections*) override {}
  bool Open(Handle parent) override {
    if (!parent) return false;
    opened.push_back(parent);
    openScales.push_back(scale);
    handle = parent;
    return true;
  }
  void Close() override {
    ++closes;
    handle = 0;
  }
  bool SetScaleFactor(double factor) override {
    scale = factor;
    return true;
  }
  void Show(bool shown) override { shows += shown ? 1 : 0; }
  void SetBounds(const Wexel::Audio::Plugin::CPluginGUIBounds&) override {}
  bool IsReservedFlagSet() override { return false; }
  Wexel::Core::C2DSize* GetSize(Wexel::Core::C2DSize* out) override {
    // Like the skin editor: no size before a window holds it.
    *out = handle ? size : Wexel::Core::C2DSize();
    return out;
  }
  const char* GetReservedText() override { return ""; }
  Handle GetHandle() override { return handle; }
  Wexel::Core::IEventProvider& GetSizeChangedEvents() override { return sizeEvents; }
  Wexel::Core::IEventProvider& GetValueChangeEvents() override { return valueEvents; }
  double GetDisplayScale() override { return 1.0; }
  Wexel::Core::IEventProvider& GetSkinHostEvents() override { return hostEvents; }
  void BeginStateLoad() override {}
  void EndStateLoad() override {}
  bool SerializeTo(Wexel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Wexel::Serialization::IReadDataStream&) override { return true; }

  void Resize(Wexel::Core::C2DSize to) {
    size = to;
    sizeEvents.Notify();
  }

  Wexel::Core::C2DSize size{640, 400};
  Handle handle = 0;
  std::vector<Handle> opened;
  // The scale given last, and the one each open came at.
  double scale = 1.0;
  std::vector<double> openScales;
  int closes = 0;
  int shows = 0;
  Wexel::Core::CEventProvider sizeEvents, valueEvents, hostEvents;
};

}  // namespace PluginTesting
