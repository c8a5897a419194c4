// The editor of a hosted VST2 plug-in as the framework's plug-in editor: opened in a native
// parent window through the dispatcher, its size read from the plug-in or announced by it. A
// size the plug-in announces from another thread is handed to the user-interface thread at its
// next idle call, so that the editor's window is only ever resized there.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/EventProvider.h"
#include "platform/vst2/VSTInterface.h"
#include "plugin/AudioPlugin.h"

namespace Wexel::Audio::VSTHost {

class CVSTEditorAdapter : public Plugin::IPluginEditor {
 public:
  explicit CVSTEditorAdapter(Vst2::AEffect* effect);
  CVSTEditorAdapter(const CVSTEditorAdapter&) = delete;
  CVSTEditorAdapter& operator=(const CVSTEditorAdapter&) = delete;
  ~CVSTEditorAdapter() override { Close(); }

  Core::C2DSize GetSize() override { return m_size; }
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  bool Open(void* parent) override;
  void Close() override;
  bool SetScaleFactor(double) override { return false; }
  void Idle() override;

  // For the host callback: the plug-in sizes its window itself from now on.
  void StopPolling() noexcept { m_polling.store(false); }
  // The size the plug-in announces; on the thread the editor was opened on it applies at once.
  void SetSizeFromPlugin(int width, int height);
  bool IsOpen() const noexcept { return m_parent != nullptr; }

 private:
  void ReadSize();
  void Resize(Core::C2DSize size);
  void ApplyAnnouncedSize();

  std::atomic<bool> m_polling{true};
  Vst2::AEffect* m_effect;
  Core::CEventProvider m_sizeEvents;
  Core::C2DSize m_size;
  void* m_parent = nullptr;
  // The announced size (width << 32 | height) and whether one waits; the user-interface thread.
  std::atomic<std::uint64_t> m_announced{0};
  std::atomic<bool> m_announcedPending{false};
  std::atomic<std::uint64_t> m_uiThread{0};
};

}  // namespace Wexel::Audio::VSTHost
