// A 3D object whose content a script draws through the script OpenGL interface. The
// script belongs to the skin's model, which may go before the scene: Disconnect lets
// it go.
#pragma once

#include "core/Disconnect.h"
#include "widgets/opengl/Objects3D.h"

namespace Wexel::GUI::OpenGL {

// Draws with the context current, under the object's translation.
class I3DRenderCallback {
 public:
  virtual void Render() = 0;
  virtual ~I3DRenderCallback() = default;
};

class C3DGLScriptObject : public C3DObjectBase, public virtual Core::IDisconnect {
 public:
  // callback: not owned, may be null.
  explicit C3DGLScriptObject(I3DRenderCallback* callback) : m_callback(callback) {}

  void Disconnect() override { m_callback = nullptr; }
  // Asks for a redraw: the change reaches the viewer while the object is visible.
  void Invalidate() { NotifyWhenVisible(); }
  bool HasCallback() const noexcept { return m_callback != nullptr; }

 protected:
  virtual void Render() {
    if (m_callback) m_callback->Render();
  }
  void DrawContent() override { Render(); }

 private:
  I3DRenderCallback* m_callback;
};

}  // namespace Wexel::GUI::OpenGL
