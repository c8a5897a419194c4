/*
 * Shows a tree of light widgets inside an OpenGL window by painting it with cairo into a memory
 * image and drawing that image as a textured quad. Initialisation creates the texture name; each
 * paint renders the root's graphics, uploads the pixels and draws them over the cleared colour
 * buffer. The image and the texture are kept between paints and reallocated only when the size
 * changes. The texture calls need the window's context to be current, whereas the cairo image does
 * not depend on it.
 */
#include "widgets/opengl/GLLightWidgetAdapter.h"

#include <GL/glew.h>

#include "appengine/skinui/handler/GLLightWidgetHost.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::GUI::OpenGL {

void EnsureGLExtensions() {
  // GLEW's result is not needed: every call used here is OpenGL 1.2 with BGRA.
  static const bool done = [] {
    Graphics::EnsureCairoInitialized();
    glewInit();
    return true;
  }();
  (void)done;
}

void InstallSkinGLLightWidgetHost() {
  AppEngine::SetGLLightWidgetAdapterMaker(
      [](ILightWidget* root) -> CLightWidgetAdapter* { return new CGLLightWidgetAdapter(root, nullptr, 1); });
}

CGLLightWidgetAdapter::CGLLightWidgetAdapter(ILightWidget* root, IGLPlatform* platform, int ownership)
    : TOpenGLWidgetBase<CLightWidgetAdapter>(true, platform, root, ownership) {}

CGLLightWidgetAdapter::~CGLLightWidgetAdapter() {
  // Destroying the window here, not in a base destructor, lets virtual calls made on the way still
  // reach this class.
  if (m_handle != 0) Destroy();
  if (m_image != nullptr) cairo_surface_destroy(m_image);
}

void CGLLightWidgetAdapter::InitializeGL() {
  EnsureGLExtensions();
  // Drops the texture of an earlier initialisation, so a repeated call does not leak it.
  ReleaseGL();
  glGenTextures(1, &m_texture);
}

void CGLLightWidgetAdapter::ReleaseGL() {
  if (m_texture == 0) return;
  glDeleteTextures(1, &m_texture);
  m_texture = 0;
  // A new texture name has no storage. Zeroed sizes make the next paint allocate it with
  // glTexImage2D instead of updating storage that does not exist.
  m_textureWidth = m_textureHeight = 0;
}

bool CGLLightWidgetAdapter::Render(int width, int height) {
  Graphics::I2DGraphics* graphics = GetRootLightWidget()->GetGraphics();
  if (graphics == nullptr || width <= 0 || height <= 0) return false;
  if (m_image == nullptr || cairo_image_surface_get_width(m_image) != width ||
      cairo_image_surface_get_height(m_image) != height) {
    if (m_image != nullptr) cairo_surface_destroy(m_image);
    m_image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  // cairo reports a failed allocation through the surface's status, not through a null pointer.
  if (cairo_surface_status(m_image) != CAIRO_STATUS_SUCCESS) return false;
  cairo_t* cr = cairo_create(m_image);
  // The image is reused, so the previous frame has to be wiped to full transparency before drawing
  // normally with OVER.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  {
    // The inner scope ends the wrapper's life before the cairo context it draws on is destroyed.
    Graphics::CairoDrawSurface surface(cr);
    graphics->Draw(surface);
  }
  cairo_destroy(cr);
  // cairo requires a flush before the pixel memory is read directly, as PaintGLArea does.
  cairo_surface_flush(m_image);
  return true;
}

void CGLLightWidgetAdapter::PaintGLArea(const Core::C2DRectangle&) {
  // Only the colour buffer: the clear colour is whatever the context holds.
  glClear(GL_COLOR_BUFFER_BIT);
  Graphics::I2DGraphics* graphics = GetRootLightWidget()->GetGraphics();
  const Core::C2DSize size = graphics != nullptr ? graphics->GetSize() : Core::C2DSize{};
  if (m_texture == 0 || !Render(size.width, size.height)) return;
  // Saves the server state changed below. Pixel store settings are client state and not covered,
  // so the row length is put back by hand after the upload.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
  const Core::C2DSize window = GetSize();
  glViewport(0, 0, window.width, window.height);
  glBindTexture(GL_TEXTURE_2D, m_texture);
  // The stride is in bytes and OpenGL wants pixels, at 4 bytes each: a stride of 400 gives a row
  // length of 100.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, cairo_image_surface_get_stride(m_image) / 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const unsigned char* pixels = cairo_image_surface_get_data(m_image);
  if (size.width != m_textureWidth || size.height != m_textureHeight) {
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete. Nearest sampling also keeps the pixels sharp at this 1:1 scale.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    m_textureWidth = size.width;
    m_textureHeight = size.height;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width, size.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Pixels of the window, y downwards as cairo drew them.
  glOrtho(0, window.width, window.height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  // cairo stores colours already multiplied by alpha, so the source factor is one.
  // Half-transparent white is held as 128 in all four channels; GL_SRC_ALPHA would darken it a
  // second time.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // White leaves the texels unchanged under the default modulate mode, which multiplies them by
  // the current colour.
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2i(0, 0);
  glTexCoord2f(1, 0);
  glVertex2i(size.width, 0);
  glTexCoord2f(1, 1);
  glVertex2i(size.width, size.height);
  glTexCoord2f(0, 1);
  glVertex2i(0, size.height);
  glEnd();
  // Each matrix stack is popped in its own mode, since the attribute stack restores the mode but
  // not the matrices.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

void CGLLightWidgetAdapter::CEvents::OnSize(const ISizeEvent& e) {
  // The root is resized before the base handles the event, so a repaint started there already sees
  // the new size.
  m_host.GetRootLightWidget()->SetSize(e.GetSize());
  Base()->OnSize(e);
}

}  // namespace Wexel::GUI::OpenGL
