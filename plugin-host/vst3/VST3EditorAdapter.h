// The editor view of a hosted VST3 plug-in as the framework's plug-in editor, embedded in one of
// our X windows; it is also the frame through which the view asks to be resized and finds the
// run loop of the user-interface thread.
#pragma once

#include "base/source/fobject.h"
#include "core/EventProvider.h"
#include "plugin/AudioPlugin.h"
#include "pluginterfaces/gui/iplugview.h"

namespace Wexel::Audio::VST3Host {

class CVST3RunLoop;

class CVST3EditorAdapter : public Steinberg::FObject,
                           public Steinberg::IPlugFrame,
                           public Plugin::IPluginEditor {
 public:
  // Takes a reference on the view and becomes its frame.
  explicit CVST3EditorAdapter(Steinberg::IPlugView* view);
  ~CVST3EditorAdapter() override;

  Core::C2DSize GetSize() override { return m_size; }
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  // parent: the X window the view embeds in.
  bool Open(void* parent) override;
  void Close() override;
  bool SetScaleFactor(double) override { return false; }
  void Idle() override {}
  // Closes and lets go of the view (the plug-in is going).
  void Detach();

  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
  // The frame, and the run loop once the editor was opened.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  // Null before the first Open.
  CVST3RunLoop* GetRunLoop() const noexcept { return m_runLoop; }

  OBJ_METHODS(CVST3EditorAdapter, Steinberg::FObject)
  REFCOUNT_METHODS(Steinberg::FObject)

 private:
  void Resize(Core::C2DSize size);
  void ReadSize();

  Steinberg::IPlugView* m_view;
  void* m_parent = nullptr;
  Core::C2DSize m_size;
  Core::CEventProvider m_sizeEvents;
  CVST3RunLoop* m_runLoop = nullptr;
};

}  // namespace Wexel::Audio::VST3Host
