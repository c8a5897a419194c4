// The element scope and the placement routines of the element handler.
#include <cmath>

#include "appengine/skinui/attributes/FontAttributes.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/attributes/WidgetProperties.h"
#include "appengine/skinui/load/GLLightWidgetHost.h"
#include "appengine/skinui/load/SkinUIElementsHandler.h"
#include "appengine/skinui/load/WidgetOpenList.h"
#include "core/NumberText.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundAway(double value) {
  // Only NaN differs from itself; it becomes 0.
  if (value != value) return 0;
  const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
  // A hostile skin's sizes stop far beyond any screen, where the layout's sums stay in range.
  constexpr double kLimit = CSkinUIElementsHandler::kMaxDevicePixels;
  // The limits are tested before the cast, because converting a double beyond int's range is
  // undefined in C++. Infinite values end here too.
  if (rounded > kLimit) return static_cast<int>(kLimit);
  if (rounded < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(rounded);
}

}  // namespace

// A size of 10 at scale 1.25 is 12.5 and becomes 13.
int CSkinUIElementsHandler::ToDevicePixels(double size, double scale) { return RoundAway(size * scale); }

int CSkinUIElementsHandler::ToSkinPixels(double size, double scale) {
  // A scale of 0, a negative one or NaN gives 0 instead of a division. Rounding makes the way back
  // inexact in general: 13 at scale 1.25 is 10.4 and becomes 10.
  return scale > 0.0 ? RoundAway(size / scale) : 0;
}

// To be read before the element's own cell is registered: afterwards the current cell is the
// element's own, which already carries m_scaling, and the factor would come in twice.
double CSkinUIElementsHandler::GetPixelScale() const {
  Layout::ILayoutCell* cell = GetCurrentCell();
  return m_scaling * (cell ? cell->GetEffectiveScaling() : m_host->GetScaling());
}

// A scaling that is not a finite number above 0 is refused like an invalid formula,
// so that no NaN or negative size reaches a layout cell.
double CSkinUIElementsHandler::ReadScaling(const IConstNamedAttributes& attributes) {
  double scaling = 1.0;
  // When the parser yields no value, the scaling is 1.0 and nothing is logged here.
  if (!m_parser->GetFormulaDoubleAttribute(attributes, "scaling", &scaling)) return 1.0;
  if (std::isfinite(scaling) && scaling > 0.0) return scaling;
  const char* text = attributes.GetAttribute("scaling");
  Core::CCharString message;
  message.Format("Line %d:'%s' is an invalid formula.", m_parser->GetCurrentLine(), text ? text : "");
  Error(message.CStr());
  return 1.0;
}

// Pushes one font, one color and one escapement, which PopStyleAndCell takes off again. It must
// run before the element is placed, since RegisterLayoutCell gives the cell the m_scaling set
// here.
void CSkinUIElementsHandler::OpenElementScope(const IConstNamedAttributes& attributes, bool startsWindow) {
  m_scaling = ReadScaling(attributes);
  const double pixelScale = GetPixelScale();
  char text[40];
  if (Core::FormatDouble(pixelScale, text, sizeof text, 20) > 0)
    m_parser->SetVariable("PIXEL_SCALE_FACTOR", text);

  // A copy, so that this element's font attributes do not change its parent's font. An inherited
  // size already holds the factors of the elements around it, so only the element's own factor is
  // applied to it: 12 with scaling 1.5 becomes 18.
  auto font = std::make_unique<Graphics::CFontDescription>(GetCurrentFont());
  const int sizeMode = GetCurrentFontSizeMode();
  if (startsWindow) {
    // A window's content does not inherit the font around it but starts from the default GUI font,
    // brought to device pixels.
    font->Assign(Graphics::GetDefaultGUIFontDescription());
    font->SetSize(RoundAway(font->GetSize() * pixelScale), sizeMode);
  }
  if (m_scaling != 1.0) font->SetSize(RoundAway(font->GetSize() * m_scaling), sizeMode);
  // The returned size mode is stored beside the font and is what enclosed elements inherit.
  const int enclosedMode =
      SkinUI::ReadFontAttributes(*font, attributes, pixelScale, sizeMode, [this](const std::string& text) {
        Warning(std::string(m_parser->GetCurrentFile()) + ", line " +
                std::to_string(m_parser->GetCurrentLine()) + ":" + text);
      });
  m_fonts.push_back({std::move(font), enclosedMode});

  // The color used when the attribute gives none: 0 at the start of a window, elsewhere the
  // enclosing element's.
  const std::uint32_t inherited = startsWindow ? 0u : GetCurrentTextColor();
  m_colors.push_back(SkinUI::ReadColor(attributes.GetAttribute("text_color"), inherited));

  // Unlike font and color, the escapement is inherited across the start of a window too.
  double escapement = GetCurrentEscapement();
  SkinUI::ReadNumber(attributes.GetAttribute("font_escapement"), escapement);
  m_escapements.push_back(escapement);
}

// Puts the cell into the current group, or makes it a top cell when the current cell is null or no
// group. It is pushed in both cases, even on failure, so the content finds its parent cell and
// PopStyleAndCell has one to pop.
bool CSkinUIElementsHandler::RegisterLayoutCell(Layout::ILayoutCell* cell,
                                                const IConstNamedAttributes& attributes) {
  Layout::ILayoutCell* parent = GetCurrentCell();
  auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(parent);
  // A cell in a group carries its own factor alone. A top cell has no parent to take scaling from,
  // so the host's is multiplied in below: 1.5 and a host scaling of 2 give 3.
  cell->SetScaling(m_scaling);
  bool ok = true;
  if (group) {
    Layout::ILayoutOptions* options = group->AddCell(cell, Layout::CLayoutOptions(), 1);
    // An empty stack means the group came from m_base, so it existed before this build; the pair
    // is kept for TakeOuterPlacements.
    if (m_cells.empty()) m_outerCells.emplace_back(group, cell);
    if (options) {
      SkinUI::ReadLayoutOptions(attributes, *options);
      ok = SkinUI::ExposeProperties(m_modelFactory, *options, attributes, SkinUI::LayoutOptionRows());
    } else {
      ok = false;
    }
  } else {
    // A window's top cell: the host keeps it and lays it out at the end.
    cell->SetScaling(cell->GetScaling() * m_host->GetScaling());
    m_host->AddTopCell(cell);
    m_topCells.push_back(cell);
  }
  m_cells.push_back(cell);
  return ok;
}

void CSkinUIElementsHandler::PushLightWidgetParent(GUI::ILightWidget* widget) {
  // Starts from a copy, so the native widget, the window and the light host around it stay in
  // force for the content.
  CPlacementRecord record = GetCurrentParents();
  record.lightWidget = widget;
  m_parents.push_back(record);
  CLastCreatedRecord last = GetLastCreated();
  // No light widget exists inside yet. The last native widget is kept, because native children of
  // both levels share one parent.
  last.lightWidget = nullptr;
  m_lastCreated.push_back(last);
}

namespace {

void ApplySize(GUI::ILightWidget& widget, const Core::C2DSize& size, bool autoWidth, bool autoHeight) {
  // Only the given sides change: content of 80 by 20 with a width of 50 and automatic height
  // becomes 50 by 20. A negative given size becomes 0.
  if (autoWidth && autoHeight) return;
  Graphics::I2DGraphics* content = widget.GetContentGraphics();
  if (!content) return;
  Core::C2DSize next = content->GetSize();
  if (!autoWidth) next.width = size.width < 0 ? 0 : size.width;
  if (!autoHeight) next.height = size.height < 0 ? 0 : size.height;
  content->SetSize(next);
}

}  // namespace

bool CSkinUIElementsHandler::PlaceLightWidget(GUI::ILightWidget* widget,
                                              const IConstNamedAttributes& attributes,
                                              const Core::C2DSize& size, bool autoWidth, bool autoHeight) {
  // The result is kept and joined at the end, so a bad attribute does not stop the placement that
  // the content relies on.
  const bool attributesRead = ReadLightWidgetAttributes(*widget, attributes, widget->IsMouseSensitive());
  // A reference into the stack or m_base, not a copy: it must not be used after a new record has
  // been pushed.
  const CPlacementRecord& parents = GetCurrentParents();
  GUI::ILightWidget* parent = parents.lightWidget;
  // Inside an OpenGL parent the attribute asks for nothing new, so no second host is made for it.
  const bool openGL = SkinUI::IsTrue(attributes.GetAttribute("opengl")) && !parents.openGL;
  // A light widget gets a native host of its own when it has no light parent, when the base state
  // rules out light widgets, or when OpenGL or "system_widget" asks for one.
  const bool needsHost = !parent || !m_base.lightWidgetsAllowed || openGL ||
                         SkinUI::IsTrue(attributes.GetAttribute("system_widget"));
  if (needsHost) {
    GUI::CLightWidgetAdapter* adapter = MakeLightWidgetHost(widget, openGL);
    m_host->AddWidget(adapter);
    ApplySize(*widget, size, autoWidth, autoHeight);
    return PlaceNativeWidget(adapter, adapter, widget, attributes, size, autoWidth, autoHeight, true) &&
           attributesRead;
  }
  ApplySize(*widget, size, autoWidth, autoHeight);
  // After the last light widget created at this level, when it is a sibling.
  GUI::ILightWidget* after = GetLastCreated().lightWidget;
  // The last created light widget may have another parent, and then it cannot serve as the
  // position among this parent's children.
  if (after && after->GetParent() != parent) after = nullptr;
  parent->AddChild(widget, 1, after);
  // With no placement pushed yet, the parent comes from m_base and lies outside this build, like
  // the group in RegisterLayoutCell.
  if (m_parents.empty()) m_outerLightWidgets.emplace_back(parent, widget);
  m_host->AddLightWidget(widget);
  auto* cell = new GUI::CLightWidgetLayoutCell(widget, 0, 0, 0, Layout::kLayoutVertical);
  const bool read = ReadWidgetCellAttributes(*cell, attributes);
  // RegisterLayoutCell stands first so that it runs whatever the attribute reads returned.
  const bool ok = RegisterLayoutCell(cell, attributes) && read && attributesRead;
  PushLightWidgetParent(widget);
  return ok;
}

// The root already belongs to its skin widget, so it is not added to a parent or to the host. It
// only gets its size, a cell and the parent record for its content.
bool CSkinUIElementsHandler::PlaceRootLightWidget(GUI::ILightWidget* root,
                                                  const IConstNamedAttributes& attributes,
                                                  const Core::C2DSize& size, bool autoWidth,
                                                  bool autoHeight) {
  ApplySize(*root, size, autoWidth, autoHeight);
  auto* cell = new GUI::CLightWidgetLayoutCell(root, 0, 0, 0, Layout::kLayoutVertical);
  const bool read = ReadWidgetCellAttributes(*cell, attributes);
  const bool ok = RegisterLayoutCell(cell, attributes) && read;
  PushLightWidgetParent(root);
  return ok;
}

bool CSkinUIElementsHandler::PlaceNativeWidget(GUI::IWidget* widget, GUI::IChildCreate* create,
                                               GUI::ILightWidget* hosted,
                                               const IConstNamedAttributes& attributes,
                                               const Core::C2DSize& size, bool autoWidth, bool autoHeight,
                                               bool queueOpen) {
  // A light widget's adapter: the light widget has read the attributes and keeps their
  // model objects; the adapter takes the native options only.
  bool attributesRead = true;
  if (dynamic_cast<GUI::CLightWidgetAdapter*>(widget)) {
    ReadNativeWidgetOptions(*widget, attributes);
  } else {
    attributesRead = ReadNativeWidgetAttributes(*widget, attributes, widget->IsMouseSensitive());
  }
  // An automatic side keeps the widget's present size; a negative given one becomes 0.
  if (!autoWidth || !autoHeight) {
    Core::C2DSize next = widget->GetSize();
    if (!autoWidth) next.width = size.width < 0 ? 0 : size.width;
    if (!autoHeight) next.height = size.height < 0 ? 0 : size.height;
    widget->SetSize(next);
  }
  auto* cell = new GUI::CWidgetLayoutCell(widget, 0, 0, 0, Layout::kLayoutVertical);
  // Still the light widget around this one, because the widget's own record is pushed further
  // down.
  cell->SetContext(GetCurrentParents().lightWidget);
  const bool read = ReadWidgetCellAttributes(*cell, attributes);
  const bool ok = RegisterLayoutCell(cell, attributes) && read && attributesRead;
  // Must come before the push below: the command takes its parent from the current records, and
  // the widget would otherwise be opened as its own child. A widget that is already created needs
  // no command.
  if (queueOpen && !widget->IsCreated()) AddOpenWidgetCommand(widget, create);
  CPlacementRecord record = GetCurrentParents();
  // With hosted null, light widgets inside find no light parent, so PlaceLightWidget gives them an
  // adapter.
  record.widget = widget;
  // The hosted light widget is the parent of the light widgets inside.
  record.lightWidget = hosted;
  record.lightHost = hosted;
  // Stays set for everything nested deeper, whatever the inner elements say.
  record.openGL = SkinUI::IsTrue(attributes.GetAttribute("opengl")) || record.openGL;
  m_parents.push_back(record);
  CLastCreatedRecord last = GetLastCreated();
  // A new native widget is a new parent for both kinds, so neither has a sibling inside it yet.
  // The last window is kept.
  last.widget = nullptr;
  last.lightWidget = nullptr;
  m_lastCreated.push_back(last);
  return ok;
}

bool CSkinUIElementsHandler::BeginWindow(GUI::CWindow* window, ISkinWidgetOpenList* openList) {
  // No cell in the parent's layout: the content's first cell is a top cell.
  m_cells.push_back(nullptr);
  // The controller's list opens the window first, then its content, once it shows.
  if (!m_modelFactory.IsPrototypeBuild() && openList) PushOpenList(openList);
  // Queued before the window's own record is pushed, so that it opens under the parent around it.
  // A window that exists already is neither opened nor added to the host again.
  if (!window->IsCreated()) {
    AddOpenWindowCommand(window);
    m_host->AddWindow(window);
  }
  // A fresh record rather than a copy: no widget or light widget from outside shows through, so
  // the content is opened in the window itself.
  CPlacementRecord record;
  record.window = window;
  m_parents.push_back(record);
  m_lastCreated.push_back(CLastCreatedRecord());
  return true;
}

bool CSkinUIElementsHandler::EndWindow() {
  // BeginWindow may have pushed no list; the frame's floor then keeps the enclosing element's list
  // in place.
  if (!m_modelFactory.IsPrototypeBuild()) PopOpenList();
  // One level is the content's placement and cell, the other the window's own from BeginWindow. If
  // the content was never placed, the frame's floors turn the surplus pops into no-ops.
  for (int level = 0; level < 2; ++level) {
    PopPlacement();
    PopStyleAndCell();
  }
  return true;
}

// Gives the content the window's attributes under an id of its own, so "main" becomes
// "main.content". The names removed below stay with the window alone, and "mouse_sensitive" is set
// to true whatever the window says.
void CSkinUIElementsHandler::CopyWindowContentAttributes(const IConstNamedAttributes& window,
                                                         Containers::CNamedAttributes& content) {
  content.Clear();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(window.CreateNamesIterator());
  for (names->First(); !names->IsDone(); names->Next()) {
    content.SetAttribute(names->Current(), window.GetAttribute(names->Current()));
  }
  if (const char* id = window.GetAttribute("id"); id && *id)
    content.SetAttribute("id", (std::string(id) + ".content").c_str());
  for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
    content.RemoveAttribute(name);
  content.SetAttribute("mouse_sensitive", "true");
}

void CSkinUIElementsHandler::AddOpenWidgetCommand(GUI::IWidget* widget, GUI::IChildCreate* create) {
  // A prototype build opens nothing, so it queues nothing.
  if (m_modelFactory.IsPrototypeBuild()) return;
  ISkinWidgetOpenList* list = GetCurrentOpenList();
  if (!list) list = &m_host->GetOpenList();
  const CPlacementRecord& parents = GetCurrentParents();
  // A record can name several parents at once, such as a light widget inside a native one, so the
  // innermost kind is tested first. With no parent at all, no command is queued.
  if (parents.lightWidget) {
    list->AddCommand(new TOpenWidgetCommand<GUI::ILightWidget>(widget, create, parents.lightWidget, nullptr));
  } else if (parents.widget) {
    list->AddCommand(new TOpenWidgetCommand<GUI::IWidget>(widget, create, parents.widget, nullptr));
  } else if (parents.window) {
    list->AddCommand(new TOpenWidgetCommand<GUI::IWindow>(widget, create, parents.window, nullptr));
  }
}

// Chooses the list and the parent by the same order as AddOpenWidgetCommand; keep the two in step.
void CSkinUIElementsHandler::AddOpenWindowCommand(GUI::IChildCreate* window) {
  if (m_modelFactory.IsPrototypeBuild()) return;
  ISkinWidgetOpenList* list = GetCurrentOpenList();
  if (!list) list = &m_host->GetOpenList();
  const CPlacementRecord& parents = GetCurrentParents();
  if (parents.lightWidget) {
    list->AddCommand(new TOpenWindowCommand<GUI::ILightWidget>(window, parents.lightWidget));
  } else if (parents.widget) {
    list->AddCommand(new TOpenWindowCommand<GUI::IWidget>(window, parents.widget));
  } else if (parents.window) {
    list->AddCommand(new TOpenWindowCommand<GUI::IWindow>(window, parents.window));
  }
}

}  // namespace Wexel::AppEngine
