// Widgets that an application writes natively and registers by element name: the
// skin creates one per element through its factory, shows it in a wrapper light
// widget (CustomWidgetWrapper.h), and links it to the model once the model is built.
#pragma once

#include "appengine/document/CustomAction.h"
#include "gui/graphics/surface/NativeObjects.h"
#include "gui/lightwidgets/InputEventsHandlers.h"
#include "serialization/MessageLog.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

// Paints the widget on the native device context of the window it is shown in. The
// context's viewport origin is the widget's corner and its clip the area to paint;
// CreateCairoContextForDC (NativeBridge.h) gives a cairo context with both applied.
class ICustomNative2DRenderer {
 public:
  // -1: no preference.
  virtual int GetPreferredWidth() = 0;
  virtual int GetPreferredHeight() = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  virtual void Render(Graphics::NativeDC* dc) = 0;
  // True when the renderer applies the widget's opacity itself.
  virtual bool HandlesOpacity() = 0;
  virtual bool HitTest(int x, int y) = 0;
  virtual ~ICustomNative2DRenderer() = default;
};

// What the wrapper offers the widget it shows.
class IAppGuiNotifier {
 public:
  // A rectangle of the widget, in its own coordinates, needs painting.
  virtual void Invalidate(int x, int y, int width, int height) = 0;
  // Asks the renderer for its preferred size again.
  virtual void UpdateSize() = 0;
  // Device pixels per skin pixel where the widget is laid out (the skin zoom, the host's
  // display scale and the cells' scaling together); 0 when not known.
  virtual double GetDisplayScale() = 0;
  virtual ~IAppGuiNotifier() = default;
};

// The model connection of a custom widget, with the wrapper that shows it.
class IAppGuiConnect : public virtual IAppModelConnect {
 public:
  virtual IAppGuiNotifier* GetGuiObject() = 0;
};

class ICustomWidget {
 public:
  // The log for what follows; returns the previous one.
  virtual Core::IMessageLog* SetContext(Core::IMessageLog* log) = 0;
  // Looks up what the widget shows; false when something is missing.
  virtual bool Link(IAppGuiConnect& connect) = 0;
  // Drops everything Link took.
  virtual void Unlink() = 0;
  // Each may be null; asked again at every use, never kept.
  virtual ICustomNative2DRenderer* GetNativeRenderer() = 0;
  virtual GUI::IKeyboardEventsHandler* GetKeyboardEventsHandler() = 0;
  virtual GUI::IMouseEventsHandler* GetMouseEventsHandler() = 0;
  virtual ~ICustomWidget() = default;
};

class ICustomWidgetFactory {
 public:
  virtual Core::IMessageLog* SetContext(Core::IMessageLog* log) = 0;
  // A new widget owned by the caller, or null when the attributes do not make one.
  virtual ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes& attributes) = 0;
  virtual ~ICustomWidgetFactory() = default;
};

}  // namespace Wexel::AppEngine
