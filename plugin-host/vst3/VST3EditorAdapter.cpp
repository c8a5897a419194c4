/*
 * Embeds a plug-in's view in an X window and acts as its frame. Opening makes the run loop once,
 * hands the frame over again so that the view can find it, and then attaches the view; closing
 * undoes the attachment and empties the loop but keeps both for another opening. Sizes from either
 * side meet in Resize, which notifies listeners just when the size changes.
 */
#include "plugin-host/vst3/VST3EditorAdapter.h"

#include "platform/vst3/Iid.h"
#include "plugin-host/vst3/VST3RunLoop.h"

namespace Wexel::Audio::VST3Host {

using namespace Steinberg;

CVST3EditorAdapter::CVST3EditorAdapter(IPlugView* view) : m_view(view) {
  if (!m_view) return;
  m_view->addRef();
  m_view->setFrame(this);
}

CVST3EditorAdapter::~CVST3EditorAdapter() { Detach(); }

void CVST3EditorAdapter::Detach() {
  // Comes first, as it still needs the view and the run loop.
  Close();
  if (m_runLoop) m_runLoop->release();
  m_runLoop = nullptr;
  if (!m_view) return;
  // The view may live on through references held elsewhere, so it must forget this frame before it
  // is let go.
  m_view->setFrame(nullptr);
  m_view->release();
  m_view = nullptr;
}

void CVST3EditorAdapter::Resize(Core::C2DSize size) {
  if (size.width == m_size.width && size.height == m_size.height) return;
  m_size = size;
  m_sizeEvents.Notify();
}

void CVST3EditorAdapter::ReadSize() {
  ViewRect rect;
  if (m_view->getSize(&rect) == kResultOk) Resize(Core::C2DSize(rect.getWidth(), rect.getHeight()));
}

bool CVST3EditorAdapter::Open(void* parent) {
  if (!m_view || m_view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk) return false;
  // Opening again first takes the view out of its earlier parent.
  Close();
  // Made on the thread that shows the editor: the one the plug-in's handlers run on.
  if (!m_runLoop) {
    m_runLoop = new CVST3RunLoop;
    // A view looks for the run loop when it is given its frame: given again, it finds it.
    m_view->setFrame(this);
  }
  m_parent = parent;
  ReadSize();
  const tresult attached = m_view->attached(parent, kPlatformTypeX11EmbedWindowID);
  // Read again because attaching may change the view's size.
  ReadSize();
  return attached == kResultOk;
}

void CVST3EditorAdapter::Close() {
  if (m_parent && m_view) m_view->removed();
  // What the view left registered goes with it.
  if (m_runLoop) m_runLoop->RemoveAll();
  m_parent = nullptr;
  Resize(Core::C2DSize(0, 0));
}

tresult PLUGIN_API CVST3EditorAdapter::queryInterface(const TUID iid, void** obj) {
  if (Wexel::VST3::IidEqual(iid, Linux::IRunLoop::iid)) {
    if (!m_runLoop) {
      *obj = nullptr;
      return kNoInterface;
    }
    m_runLoop->addRef();
    *obj = static_cast<Linux::IRunLoop*>(m_runLoop);
    return kResultOk;
  }
  if (Wexel::VST3::IidEqual(iid, IPlugFrame::iid)) {
    addRef();
    *obj = static_cast<IPlugFrame*>(this);
    return kResultOk;
  }
  return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API CVST3EditorAdapter::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!view || view != m_view || !newSize) return kInvalidArgument;
  const Core::C2DSize requested(newSize->getWidth(), newSize->getHeight());
  // Ends the recursion when a view asks for the same size again from within onSize: the new size
  // is already stored by then.
  if (requested.width == m_size.width && requested.height == m_size.height) return kResultOk;
  Resize(requested);
  m_view->onSize(newSize);
  return kResultOk;
}

}  // namespace Wexel::Audio::VST3Host
