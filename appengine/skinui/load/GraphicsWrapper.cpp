#include "appengine/skinui/load/GraphicsWrapper.h"

namespace Wexel::AppEngine {

Graphics::I2DGraphics* GraphicsWrapper::Wrap(Graphics::I2DGraphics* graphics) {
  Graphics::I2DGraphics* previous = m_wrapped;
  if (previous == graphics) return nullptr;
  const Core::C2DSize before = GetSize();
  if (previous) {
    previous->GetSizeEvents().RemoveListener(&m_sizeCommand);
    previous->GetInvalidateEvents().RemoveListener(&m_invalidateCommand);
  }
  m_wrapped = graphics;
  if (graphics) {
    if (m_sized) graphics->SetSize(m_size);
    graphics->GetSizeEvents().AddListener(&m_sizeCommand);
    graphics->GetInvalidateEvents().AddListener(&m_invalidateCommand);
  }
  // The wrapper's size is the wrapped one's: going from none to one, or to one that
  // keeps a size of its own, changes it without an event of the new graphics.
  if (GetSize() != before) m_sizeEvents.Notify();
  return previous;
}

void GraphicsWrapper::SetSize(const Core::C2DSize& size) {
  m_size = size;
  m_sized = true;
  if (m_wrapped) m_wrapped->SetSize(size);
}

}  // namespace Wexel::AppEngine
