/*
 * Keeps m_size in step with the plug-in's window and raises m_sizeEvents when it changes. ReadSize
 * asks the effect, at opening and on idle calls until StopPolling; SetSizeFromPlugin takes an
 * announced size, which waits for Idle unless the caller is on the thread that opened the editor.
 */
#include "plugin-host/vst2/VSTEditorAdapter.h"

#include <pthread.h>

namespace Wexel::Audio::VSTHost {

using namespace Vst2;

namespace {

std::uint64_t ThisThread() noexcept { return std::uint64_t(pthread_self()); }

}  // namespace

CVSTEditorAdapter::CVSTEditorAdapter(AEffect* effect) : m_effect(effect), m_uiThread(ThisThread()) {}

void CVSTEditorAdapter::Resize(Core::C2DSize size) {
  if (size.width == m_size.width && size.height == m_size.height) return;
  m_size = size;
  m_sizeEvents.Notify();
}

void CVSTEditorAdapter::ReadSize() {
  ERect* rect = nullptr;
  m_effect->dispatcher(m_effect, effEditGetRect, 0, 0, &rect, 0.0f);
  if (rect) Resize(Core::C2DSize(rect->right - rect->left, rect->bottom - rect->top));
}

bool CVSTEditorAdapter::Open(void* parent) {
  Close();
  // Set before effEditOpen, during which the plug-in may already announce a size.
  m_uiThread.store(ThisThread());
  ReadSize();
  m_parent = parent;
  m_effect->dispatcher(m_effect, effEditOpen, 0, 0, parent, 0.0f);
  // Read again, because a plug-in may know its size only once its window exists.
  ReadSize();
  ApplyAnnouncedSize();
  return true;
}

void CVSTEditorAdapter::Close() {
  if (m_parent) {
    m_effect->dispatcher(m_effect, effEditClose, 0, 0, nullptr, 0.0f);
    m_parent = nullptr;
  }
  m_announcedPending.store(false);
  Resize(Core::C2DSize(0, 0));
}

void CVSTEditorAdapter::Idle() {
  m_effect->dispatcher(m_effect, effIdle, 0, 0, nullptr, 0.0f);
  m_effect->dispatcher(m_effect, effEditIdle, 0, 0, nullptr, 0.0f);
  ApplyAnnouncedSize();
  if (m_polling.load()) ReadSize();
}

void CVSTEditorAdapter::SetSizeFromPlugin(int width, int height) {
  // Stored before the flag, so a reader that sees the flag finds the size. The 32-bit cast keeps a
  // negative height from overwriting the width.
  m_announced.store(std::uint64_t(std::uint32_t(width)) << 32 | std::uint32_t(height));
  m_announcedPending.store(true);
  if (ThisThread() == m_uiThread.load()) ApplyAnnouncedSize();
}

void CVSTEditorAdapter::ApplyAnnouncedSize() {
  if (!m_announcedPending.exchange(false)) return;
  const std::uint64_t size = m_announced.load();
  Resize(Core::C2DSize(int(std::int32_t(size >> 32)), int(std::int32_t(size & 0xffffffffu))));
}

}  // namespace Wexel::Audio::VSTHost
