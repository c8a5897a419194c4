/*
 * Makes custom widgets from an application's factory in two passes and links them to the model.
 * PreParse creates a temporary widget and links it just to collect identifiers, while Begin
 * creates the lasting one, queues its link command and places its wrapper. The queued command runs
 * Link later against the built model, and End closes what Begin opened.
 */
#include "appengine/skinui/elements/CustomWidgetElements.h"

#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "gui/windowing/WidgetInterfaceId.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

void AddCustomWidgetFactory(CSkinUIElementsHandler& handler, const char* name, ICustomWidgetFactory* factory,
                            int ownership) {
  // Built before the test and the handover so that the element already answers for an owned
  // factory on whichever path the function leaves.
  auto element = std::make_unique<CCustomWidgetElement>(factory, ownership);
  if (!factory) return;
  handler.AdoptCustomElement(name, std::move(element));
}

bool CCustomWidgetConnect::Execute() {
  ICustomWidget* widget = m_wrapper.GetCustomWidget();
  ISkinModel* model = m_context.GetSkinModel();
  if (!widget || !model) return false;
  CLinkGuiConnect connect(m_context, &m_wrapper);
  IAppObjectsDictionary& objects = model->GetObjectsDictionary();
  bool named = false;
  if (GUI::IWidget* host = m_wrapper.GetParentWidget()) {
    auto* current = new Runtime::CDynamicObject();
    current->AddPart(host, 0, GUI::kWidgetInterfaceId);
    // The result is kept so that only an entry added here is removed after linking; if the name
    // could not be added, whatever holds it stays.
    named = objects.AddObject(kCurrentWidgetId, current, 1);
  }
  // The build's log is lent for the Link call alone, and the widget gets its previous log back
  // whether or not linking worked.
  Core::IMessageLog* previous = widget->SetContext(m_context.GetMessageLog());
  const bool linked = widget->Link(connect);
  widget->SetContext(previous);
  if (named) objects.RemoveObject(kCurrentWidgetId);
  return linked;
}

CCustomWidgetElement::~CCustomWidgetElement() {
  if (m_ownership == 1) delete m_factory;
}

bool CCustomWidgetElement::PreParse(CSkinUIElementsHandler& handler,
                                    const IConstNamedAttributes& attributes) {
  if (!m_factory) return false;
  ICustomWidget* widget = m_factory->CreateWidget(attributes);
  if (!widget) return false;
  // The throw-away link only records the identifiers it asks for, and says nothing.
  CCustomWidgetWrapper wrapper(widget);
  CPreProGuiConnect connect(handler.GetModelFactory(), &wrapper);
  Core::IMessageLog* previous = widget->SetContext(nullptr);
  widget->Link(connect);
  // Has to come before the return, where the local connect object and the wrapper go away; the
  // wrapper owns the widget and deletes it.
  widget->Unlink();
  widget->SetContext(previous);
  return true;
}

bool CCustomWidgetElement::Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& attributes) {
  handler.OpenElementScope(attributes, false);
  ICustomWidget* widget = m_factory ? m_factory->CreateWidget(attributes) : nullptr;
  if (!widget) return false;
  auto* wrapper = new CCustomWidgetWrapper(widget);
  CSkinModelFactory& factory = handler.GetModelFactory();
  factory.AddLinkCommand(new CCustomWidgetConnect(factory, *wrapper));

  const double scale = handler.GetPixelScale();
  wrapper->SetDisplayScale(scale);
  double width = -1;
  double height = -1;
  SkinUI::ReadNumber(attributes.GetAttribute("width"), width);
  SkinUI::ReadNumber(attributes.GetAttribute("height"), height);
  // Only sizes given as attributes are scaled; a renderer's preferred size is taken as it is. For
  // example, width="40" without a height, and a renderer that prefers 90 by 30, gives
  // ToDevicePixels(40, scale) by 30.
  int w = width == -1 ? -1 : CSkinUIElementsHandler::ToDevicePixels(width, scale);
  int h = height == -1 ? -1 : CSkinUIElementsHandler::ToDevicePixels(height, scale);
  ICustomNative2DRenderer* renderer = widget->GetNativeRenderer();
  if (w == -1) w = renderer ? renderer->GetPreferredWidth() : 0;
  if (h == -1) h = renderer ? renderer->GetPreferredHeight() : 0;

  // Decided once, here: a mouse handler the widget offers only later does not make the wrapper
  // mouse sensitive.
  wrapper->SetMouseSensitive(widget->GetMouseEventsHandler() != nullptr);
  // A dimension is still -1 here only when neither the attribute nor the renderer gave one, and
  // the flags pass that on to the placement. Without a renderer it is 0 and counts as given.
  const bool placed = handler.PlaceLightWidget(wrapper, attributes, {w, h}, w == -1, h == -1);
  if (ISkinModel* model = factory.GetSkinModel()) model->AddDisconnectable(wrapper, 0);
  return placed;
}

bool CCustomWidgetElement::End(CSkinUIElementsHandler& handler) {
  handler.PopPlacement();
  handler.PopStyleAndCell();
  return true;
}

}  // namespace Wexel::AppEngine
