/*
 * Keeps a tree of drawable objects and redraws the view when it changes. Drawing runs from the
 * root down, with translations adding up on the matrix stack; change notices run upwards through
 * each parent's m_childChanged until the viewer invalidates itself. Parents own their children,
 * and the viewer owns the root.
 */
#include "widgets/opengl/Objects3D.h"

#include <GL/gl.h>

#include <algorithm>

namespace Wexel::GUI::OpenGL {

C3DObjectBase::~C3DObjectBase() {
  for (I3DObject* child : m_children) {
    child->GetChangedEvents().RemoveListener(&m_childChanged);
    delete child;
  }
}

void C3DObjectBase::SetVisible(bool visible) {
  if (visible == m_visible) return;
  m_visible = visible;
  // Told even when hiding, since the parent must redraw without the object.
  m_changed.Notify();
}

void C3DObjectBase::SetOpacity(float opacity) {
  const float clamped = std::min(std::max(opacity, 0.0f), 1.0f);
  if (clamped == m_opacity) return;
  m_opacity = clamped;
  NotifyWhenVisible();
}

void C3DObjectBase::SetPosition(float x, float y, float z) {
  m_position[0] = x;
  m_position[1] = y;
  m_position[2] = z;
  m_changed.Notify();
}

void C3DObjectBase::Draw() {
  glPushMatrix();
  glTranslatef(m_position[0], m_position[1], m_position[2]);
  DrawContent();
  for (I3DObject* child : m_children) {
    if (child->IsVisible()) child->Draw();
  }
  glPopMatrix();
}

void C3DObjectBase::AddChild(I3DObject* child, I3DObject* before) {
  if (child == nullptr) return;
  auto at = before != nullptr ? std::find(m_children.begin(), m_children.end(), before) : m_children.end();
  m_children.insert(at, child);
  child->GetChangedEvents().AddListener(&m_childChanged);
  m_changed.Notify();
}

void C3DObjectBase::OnChildChanged() {
  // A hidden object holds back its subtree's changes; showing it again notifies anyway.
  if (m_visible) m_changed.Notify();
}

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* root, IGLPlatform* platform)
    : COpenGLWidget(platform), m_root(root) {
  m_root->GetChangedEvents().AddListener(&m_redraw);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer() {
  // The window goes first, while the root and this class's overrides still exist.
  if (m_handle != 0) Destroy();
  m_root->GetChangedEvents().RemoveListener(&m_redraw);
  delete m_root;
}

void CGUI3DObjectViewer::DrawScene() {
  if (m_root->IsVisible()) m_root->Draw();
}

}  // namespace Wexel::GUI::OpenGL
