// The objects of a 3D scene: each draws its own geometry, then its visible children,
// under its own translation, and tells its parent when it changed, so that a change
// anywhere in the tree reaches the viewer. The viewer is an OpenGL view that draws
// one root object.
#pragma once

#include <vector>

#include "core/Command.h"
#include "core/EventProvider.h"
#include "widgets/opengl/OpenGLWidget.h"

namespace Wexel::GUI::OpenGL {

class I3DObject {
 public:
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetOpacity(float opacity) = 0;
  virtual float GetOpacity() const = 0;
  virtual void SetPosition(float x, float y, float z) = 0;
  virtual void Draw() = 0;
  // Takes ownership; before: the child to insert in front of (null or absent: append).
  virtual void AddChild(I3DObject* child, I3DObject* before = nullptr) = 0;
  virtual Core::IEventProvider& GetChangedEvents() = 0;
  virtual ~I3DObject() = default;
};

class C3DObjectBase : public virtual I3DObject {
 public:
  C3DObjectBase() = default;
  C3DObjectBase(const C3DObjectBase&) = delete;
  C3DObjectBase& operator=(const C3DObjectBase&) = delete;
  // Destroys the children.
  ~C3DObjectBase() override;

  void SetVisible(bool visible) override;
  bool IsVisible() const override { return m_visible; }
  // Clamped to 0..1; notifies only a visible object.
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return m_opacity; }
  void SetPosition(float x, float y, float z) override;
  float GetPositionX() const noexcept { return m_position[0]; }
  float GetPositionY() const noexcept { return m_position[1]; }
  float GetPositionZ() const noexcept { return m_position[2]; }
  void Draw() override;
  void AddChild(I3DObject* child, I3DObject* before = nullptr) override;
  Core::IEventProvider& GetChangedEvents() override { return m_changed; }

  const std::vector<I3DObject*>& GetChildren() const noexcept { return m_children; }

 protected:
  // The object's own geometry in its local coordinates (context current).
  virtual void DrawContent() = 0;
  // A change of the object itself (or of a child): told to the parent while visible.
  void OnChildChanged();
  void NotifyWhenVisible() { OnChildChanged(); }

  Core::TCommand<C3DObjectBase> m_childChanged{this, &C3DObjectBase::OnChildChanged};

 private:
  float m_opacity = 1;
  bool m_visible = true;
  float m_position[3] = {0, 0, 0};
  Core::CEventProvider m_changed;
  std::vector<I3DObject*> m_children;
};

// Draws nothing itself: the root of a viewer's scene.
class C3DCompositeObject : public C3DObjectBase {
 protected:
  void DrawContent() override {}
};

class CGUI3DObjectViewer : public COpenGLWidget {
 public:
  // Takes ownership of the root.
  explicit CGUI3DObjectViewer(I3DObject* root, IGLPlatform* platform = nullptr);
  ~CGUI3DObjectViewer() override;

  I3DObject& GetRoot() noexcept { return *m_root; }

 protected:
  void DrawScene() override;

 private:
  void Redraw() { InvalidateAll(); }

  I3DObject* m_root;
  Core::TCommand<CGUI3DObjectViewer> m_redraw{this, &CGUI3DObjectViewer::Redraw};
};

}  // namespace Wexel::GUI::OpenGL
