/*
 * Builds widgets, layout cells and open commands from a skin's elements as the parser reports
 * their begin and end. The nesting is kept in stacks for cells, parents, fonts, colours and more,
 * with m_base as the level beneath them: begin handlers push, end handlers pop, and a frame for
 * each element limits what its end may remove. The Place methods read attributes, register a cell,
 * queue the opening where needed and push a placement for the content. EndRoot and EndItem then
 * link the model, run the post-open commands and settle the layout. GetState and RestoreState
 * carry the surroundings of an element over to content that is built later.
 */
#include "appengine/skinui/handler/SkinUIElementsHandler.h"

#include <cmath>
#include <utility>

#include "appengine/skinui/actions/GuiActionFactories.h"
#include "appengine/skinui/attributes/CellAttributes.h"
#include "appengine/skinui/attributes/FontAttributes.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/attributes/WidgetProperties.h"
#include "appengine/skinui/handler/GLLightWidgetHost.h"
#include "appengine/skinui/handler/WidgetAttributes.h"
#include "appengine/skinui/handler/WidgetOpenList.h"
#include "core/CaptureObject.h"
#include "core/NumberText.h"
#include "gui/controls/Tooltip.h"
#include "gui/layout/BaseGroupLayoutCell.h"
#include "gui/layout/LightWidgetLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// Removes one entry at most. Those at or below the floor belong to enclosing elements and must
// stay.
template <class T>
void PopAbove(std::vector<T>& stack, std::size_t floor) {
  if (stack.size() > floor) stack.pop_back();
}

int RoundAway(double value) {
  if (value != value) return 0;
  const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
  // A hostile skin's sizes stop far beyond any screen, where the layout's sums stay in range.
  constexpr double kLimit = CSkinUIElementsHandler::kMaxDevicePixels;
  // Limited before the cast, because converting a double outside the range of int is undefined.
  if (rounded > kLimit) return static_cast<int>(kLimit);
  if (rounded < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(rounded);
}

}  // namespace

// The host must not be null, since its model is read in the initialiser list. The log and the
// parent may be null.
CSkinUIElementsHandler::CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* host,
                                               GUI::IResourcesManager* resources, ISkinUI* parent)
    : m_parser(parser),
      m_log(log),
      m_resources(resources),
      m_modelFactory(log, parser, &host->GetSkinModel(), parent ? &parent->GetSkinModel() : nullptr),
      m_host(host),
      m_parentHost(parent) {
  ClearStacks();
  // The skin's user edits: what "gui.BeginCapture" and "gui.EndCapture" begin and end.
  if (auto* capture = dynamic_cast<Core::ICapture*>(host)) m_modelFactory.SetGuiCaptureContext(capture);
  GUIActions::RegisterGuiActionFactories(m_modelFactory);
}

// The handlers registered on the parser point here: they go before the parser can
// call them again.
CSkinUIElementsHandler::~CSkinUIElementsHandler() {
  ClearStacks();
  m_parser->ResetElementHandlers();
}

void CSkinUIElementsHandler::Info(const char* text) const {
  if (m_log) m_log->Log(Core::kMessageInformation, text, 0);
}
void CSkinUIElementsHandler::Error(const std::string& text) const {
  if (m_log) m_log->Log(Core::kMessageError, text.c_str(), 0);
}
void CSkinUIElementsHandler::Warning(const std::string& text) const {
  if (m_log) m_log->Log(Core::kMessageWarning, text.c_str(), 0);
}

// Keeps the bare pointer, so the element must outlive its use here; AdoptCustomElement is the
// variant that takes ownership. Null or unnamed elements are ignored.
void CSkinUIElementsHandler::AddCustomElement(const char* name, ISkinCustomElement* element) {
  if (name && *name && element) m_customElements.emplace_back(name, element);
}

void CSkinUIElementsHandler::AdoptCustomElement(const char* name,
                                                std::unique_ptr<ISkinCustomElement> element) {
  // A refused element is destroyed on return, since the unique_ptr still owns it.
  if (!name || !*name || !element) return;
  AddCustomElement(name, element.get());
  m_ownedCustomElements.push_back(std::move(element));
}

// ClearStacks sets the pending state back to null, so the state has to be given after any
// clearing.
void CSkinUIElementsHandler::SetLoadData(CModelState* state) { m_modelFactory.SetPendingState(state); }

// ---- State

const Graphics::CFontDescription& CSkinUIElementsHandler::GetCurrentFont() const {
  // Outside any element the value comes from m_base, the state this content was started with. The
  // getters for size mode, open list and table work the same way.
  return m_fonts.empty() ? m_base.font : *m_fonts.back().font;
}

int CSkinUIElementsHandler::GetCurrentFontSizeMode() const {
  return m_fonts.empty() ? m_base.fontSizeMode : m_fonts.back().sizeMode;
}

// May return null; the callers that queue open commands then use the host's own list.
ISkinWidgetOpenList* CSkinUIElementsHandler::GetCurrentOpenList() const {
  if (!m_openLists.empty()) return m_openLists.back();
  return m_base.openList;
}

const Graphics::IFont& CSkinUIElementsHandler::GetDefaultTooltipFont() {
  // Made on the first call and kept, so the tooltip control is created just once.
  if (!m_tooltipFont) {
    // The tooltip control knows its font when it is made: no window has to open.
    GUI::Widgets::CTooltip tip(0);
    m_tooltipFont =
        std::make_unique<Graphics::CSharedFont>(&Graphics::GetFontManager(), tip.GetFont().GetDescription());
  }
  return *m_tooltipFont;
}

Layout::CTableLayoutCell* CSkinUIElementsHandler::GetCurrentTable() const {
  return m_tables.empty() ? m_base.table : m_tables.back().table;
}

Layout::ITableLayoutRow* CSkinUIElementsHandler::AddTableRow(
    const Layout::CTableLayoutCell::CRowOptions& options) {
  Layout::CTableLayoutCell* table = GetCurrentTable();
  if (!table) return nullptr;
  // Against the row the handler last knew: an item's content that follows the snapshot
  // of an earlier one must add its rows after that one's.
  Layout::ITableLayoutRow*& current = m_tables.empty() ? m_base.tableRow : m_tables.back().row;
  // The row variable is a reference into the stack or m_base, so the assignment below also updates
  // what the next call and GetState see.
  table->SetCurrentRow(current);
  current = table->AddRow(options);
  // With no table open in this content, the row went into the table from m_base, so the host is
  // told about it.
  if (m_tables.empty()) m_host->AddOwnedRow(current);
  return current;
}

bool CSkinUIElementsHandler::PopFileMenuScan(CDirectoryMenuBuilder*& builder) {
  // With nothing pending, the caller's pointer is left untouched.
  if (m_fileMenuScans.empty()) return false;
  builder = m_fileMenuScans.back();
  m_fileMenuScans.pop_back();
  return true;
}

// Takes a snapshot of what the innermost open element offers its content: the getters' current
// values, not the whole stacks. RestoreState makes it the base of a later build.
void CSkinUIElementsHandler::GetState(CHandlerState& state) const {
  state.layoutCell = GetCurrentCell();
  state.layoutCellFit = 0;
  if (auto* group = dynamic_cast<Layout::CBaseGroupLayoutCell*>(state.layoutCell)) {
    // Bit 1 stands for width and bit 2 for height, so 3 means that the group fits its content both
    // ways. RestoreState decodes the same bits.
    state.layoutCellFit = (group->IsFitContentWidth() ? 1 : 0) | (group->IsFitContentHeight() ? 2 : 0);
  }
  state.table = m_tables.empty() ? m_base.table : m_tables.back().table;
  state.tableRow = m_tables.empty() ? m_base.tableRow : m_tables.back().row;
  state.parents = GetCurrentParents();
  // The snapshot drops the light host and the OpenGL mark, so content built from it can again get
  // an OpenGL adapter of its own in PlaceLightWidget.
  state.parents.lightHost = nullptr;
  state.parents.openGL = false;
  state.lastCreated = GetLastCreated();
  state.parent3D = m_objects3D.empty() ? m_base.parent3D : m_objects3D.back();
  state.closed3D = m_current3D;
  // Prototype builds queue no open commands, so they pass on no list.
  state.openList = m_modelFactory.IsPrototypeBuild() ? nullptr : GetCurrentOpenList();
  state.font.Assign(GetCurrentFont());
  state.fontSizeMode = GetCurrentFontSizeMode();
  state.fontEscapement = GetCurrentEscapement();
  state.textColor = GetCurrentTextColor();
  state.lightWidgetsAllowed = m_base.lightWidgetsAllowed;
}

void CSkinUIElementsHandler::RestoreState(const CHandlerState& state) {
  // The stacks should be empty here, because getters such as GetCurrentTable look at m_base only
  // when their own stack is.
  m_base = state;
  // The group may have changed since the snapshot, so its fit flags are put back as they were
  // then.
  if (auto* group = dynamic_cast<Layout::CBaseGroupLayoutCell*>(state.layoutCell)) {
    group->SetFitContentWidth((state.layoutCellFit & 1) != 0);
    group->SetFitContentHeight((state.layoutCellFit & 2) != 0);
  }
  if (state.table) state.table->SetCurrentRow(state.tableRow);
  // Lies beneath the records of the content: when an outermost placement closes, PopPlacement
  // notes the new object here, and the next sibling follows it.
  m_lastCreated.push_back(state.lastCreated);
  m_current3D = state.closed3D;
}

// Leaves m_base alone but drops the record that RestoreState pushes, so clearing must come before
// restoring. Post-open commands still queued are discarded without being run.
void CSkinUIElementsHandler::ClearStacks() {
  m_cells.clear();
  m_tables.clear();
  m_objects3D.clear();
  m_parents.clear();
  m_lastCreated.clear();
  m_fonts.clear();
  m_escapements.clear();
  m_colors.clear();
  m_menus.clear();
  m_fileMenuScans.clear();
  m_popups.clear();
  m_openLists.clear();
  m_frames.clear();
  m_depthReported = false;
  m_scaling = 1.0;
  m_current3D = nullptr;
  m_popupMenu = nullptr;
  m_topCells.clear();
  m_outerCells.clear();
  m_outerLightWidgets.clear();
  m_postOpen.clear();
  m_modelFactory.Reset();
  m_modelFactory.SetPendingState(nullptr);
}

// A total over stacks and pending lists, not a nesting level: a single element may add one to
// several of them. It is 0 when nothing counted here is left over.
std::size_t CSkinUIElementsHandler::GetStackDepth() const {
  return m_cells.size() + m_tables.size() + m_objects3D.size() + m_parents.size() + m_lastCreated.size() +
         m_fonts.size() + m_escapements.size() + m_colors.size() + m_menus.size() + m_openLists.size() +
         m_frames.size() + m_postOpen.size() + m_topCells.size() + (m_current3D ? 1 : 0) +
         (m_popupMenu ? 1 : 0) + m_outerCells.size() + m_outerLightWidgets.size();
}

// Hands over the cells and light widgets that this content put into parents from outside it, and
// leaves both lists empty, so a second call returns nothing new.
void CSkinUIElementsHandler::TakeOuterPlacements(
    std::vector<std::pair<Layout::IGroupLayoutCell*, Layout::ILayoutCell*>>& cells,
    std::vector<std::pair<GUI::ILightWidget*, GUI::ILightWidget*>>& lightWidgets) {
  cells = std::exchange(m_outerCells, {});
  lightWidgets = std::exchange(m_outerLightWidgets, {});
}

// ---- Element frames: an end handler pops only what its own begin pushed, so one
// element that refused to open cannot unbalance the stacks for the rest of the skin.

CSkinUIElementsHandler::CFrame CSkinUIElementsHandler::CurrentSizes() const {
  // The order must follow the fields of CFrame. The last-created stack has no entry because
  // PopPlacement shortens it together with the parents.
  return {m_cells.size(),       m_tables.size(), m_objects3D.size(), m_parents.size(),   m_fonts.size(),
          m_escapements.size(), m_colors.size(), m_menus.size(),     m_openLists.size(), false};
}

bool CSkinUIElementsHandler::BeginFramed(const std::function<bool()>& begin) {
  // Pushed before the depth check, so that a refused element also has a frame for its end handler
  // to take off.
  m_frames.push_back(CurrentSizes());
  if (m_frames.size() > kMaxElementDepth) {
    m_frames.back().refused = true;
    // Reported once until ClearStacks; the other elements that are too deep are refused in
    // silence.
    if (!m_depthReported) {
      Core::CCharString text;
      text.Format("Line %d: elements nested deeper than %d levels are not built.", m_parser->GetCurrentLine(),
                  static_cast<int>(kMaxElementDepth));
      Error(text.CStr());
    }
    m_depthReported = true;
    return false;
  }
  return begin();
}

bool CSkinUIElementsHandler::EndFramed(const std::function<bool()>& end) {
  if (m_frames.empty()) return end();
  // The end handler of a refused element is skipped, as its begin never ran. That counts as
  // success here because the begin has already returned false.
  const bool ok = m_frames.back().refused || end();
  // The frame must still be on its stack during the trim: the pops find their floor through the
  // open frame.
  TrimToFrame(m_frames.back());
  m_frames.pop_back();
  return ok;
}

// The frame given must be the innermost open one. PopPlacement and Pop3DObject refuse to go below
// the open frame's floor, so with the frame of an outer element their loops would never end.
// Placements go through PopPlacement, not a bare pop, so that the last-created records stay in
// step.
void CSkinUIElementsHandler::TrimToFrame(const CFrame& frame) {
  while (m_parents.size() > frame.parents) PopPlacement();
  while (m_cells.size() > frame.cells) m_cells.pop_back();
  while (m_fonts.size() > frame.fonts) m_fonts.pop_back();
  while (m_escapements.size() > frame.escapements) m_escapements.pop_back();
  while (m_colors.size() > frame.colors) m_colors.pop_back();
  while (m_tables.size() > frame.tables) m_tables.pop_back();
  while (m_objects3D.size() > frame.objects3D) Pop3DObject();
  while (m_menus.size() > frame.menus) m_menus.pop_back();
  while (m_openLists.size() > frame.openLists) m_openLists.pop_back();
}

void CSkinUIElementsHandler::RegisterFramedElement(const char* name,
                                                   std::function<bool(const IConstNamedAttributes&)> begin,
                                                   std::function<bool()> end) {
  // Begin and end are wrapped as a pair: a framed begin with an unframed end would leave its frame
  // behind and shift the floor for the elements that follow.
  m_parser->RegisterBeginElementHandler(name,
                                        [this, begin = std::move(begin)](const IConstNamedAttributes& a) {
                                          return BeginFramed([&] { return begin(a); });
                                        });
  m_parser->RegisterEndElementHandler(name, [this, end = std::move(end)] { return EndFramed(end); });
}

void CSkinUIElementsHandler::RegisterFramedElements(std::span<const CSkinElementRow> rows) {
  for (const CSkinElementRow& row : rows) {
    // The functions are copied out of the row into the handlers, which do not refer back to the
    // span.
    RegisterFramedElement(
        row.name, [this, begin = row.begin](const IConstNamedAttributes& a) { return begin(*this, a); },
        [this, end = row.end] { return end(*this); });
  }
}

// ---- Pops

void CSkinUIElementsHandler::PopPlacement() {
  // Closes one level of nesting and tells the level outside what was created, so that the next
  // sibling can be placed after it. At the frame's floor it does nothing.
  const CFrame* frame = OpenFrame();
  if (m_parents.size() <= (frame ? frame->parents : 0)) return;
  // A copy, because the entry itself is destroyed on the next line while its fields are needed to
  // the end.
  const CPlacementRecord closing = m_parents.back();
  m_parents.pop_back();
  CLastCreatedRecord inner;
  if (!m_lastCreated.empty()) {
    inner = m_lastCreated.back();
    m_lastCreated.pop_back();
  }
  // The record of the enclosing level, which is m_base's own once the stack is empty.
  CLastCreatedRecord& level = m_lastCreated.empty() ? m_base.lastCreated : m_lastCreated.back();
  const CPlacementRecord& outer = GetCurrentParents();
  // The next sibling goes after the last object created at its own level.
  if (closing.widget) {
    // A different widget outside means that the closing element made a native widget, which is now
    // the last one. An equal one means that the level only passed it through, as a light widget
    // does: a native widget created inside still hangs under the same native parent, so the inner
    // record is carried outward.
    if (closing.widget != outer.widget) {
      level.widget = closing.widget;
    } else if (inner.widget) {
      level.widget = inner.widget;
    }
    if (closing.lightWidget && closing.lightWidget != outer.lightWidget)
      level.lightWidget = closing.lightWidget;
    // While the native widget stays the same, a light host found further in serves the outer level
    // too.
    if (!m_parents.empty() && closing.lightHost && outer.widget == closing.widget)
      m_parents.back().lightHost = closing.lightHost;
  } else if (closing.lightWidget && closing.lightWidget != outer.lightWidget) {
    level.lightWidget = closing.lightWidget;
  }
  // Windows follow the same rule as native widgets: a new one is noted, otherwise the last one
  // created inside is carried outward.
  if (closing.window) {
    if (closing.window != outer.window) {
      level.window = closing.window;
    } else if (inner.window) {
      level.window = inner.window;
    }
  }
}

// The counterpart of OpenElementScope, which pushes a font, a colour and an escapement, and of the
// one cell pushed for the element.
void CSkinUIElementsHandler::PopStyleAndCell() {
  const CFrame* frame = OpenFrame();
  PopAbove(m_fonts, frame ? frame->fonts : 0);
  PopAbove(m_escapements, frame ? frame->escapements : 0);
  PopAbove(m_colors, frame ? frame->colors : 0);
  PopAbove(m_cells, frame ? frame->cells : 0);
}

void CSkinUIElementsHandler::Pop3DObject() {
  const CFrame* frame = OpenFrame();
  if (m_objects3D.size() <= (frame ? frame->objects3D : 0)) return;
  // The closed object is remembered, and GetState passes it on as closed3D.
  m_current3D = m_objects3D.back();
  m_objects3D.pop_back();
}

void CSkinUIElementsHandler::PushOpenList(ISkinWidgetOpenList* list) { m_openLists.push_back(list); }

void CSkinUIElementsHandler::PopOpenList() {
  const CFrame* frame = OpenFrame();
  PopAbove(m_openLists, frame ? frame->openLists : 0);
}

// ---- End of the content

void CSkinUIElementsHandler::RunPostOpenCommands(bool& ok) {
  Info("Executing Post Open Commands");
  // A command may queue another: run by index.
  for (std::size_t i = 0; i < m_postOpen.size(); ++i) ok = m_postOpen[i]->Execute() && ok;
  m_postOpen.clear();
}

void CSkinUIElementsHandler::LayOutCells() {
  Layout::ILayoutCell* root = m_base.layoutCell;
  if (root) {
    root->SetLayoutDone(m_rootLayoutDone, true);
    // A root inside another cell gets its place from that parent's layout; only a free one is put
    // at the origin here.
    if (m_rootLayoutDone && !root->GetParentCell()) root->LayoutAt({0.0, 0.0});
  }
  for (Layout::ILayoutCell* cell : m_topCells) {
    // The root may also be listed as a top cell and has been dealt with above.
    if (cell == root) continue;
    cell->SetLayoutDone(true, true);
    cell->LayoutAt({0.0, 0.0});
  }
  m_topCells.clear();
}

// The pops come first, so that linking starts with the root's levels closed. The flags cover roots
// that pushed a second placement or a second set of style and cell.
bool CSkinUIElementsHandler::EndRoot(bool popExtraPlacement, bool popExtraCell) {
  PopPlacement();
  if (popExtraPlacement) PopPlacement();
  if (popExtraCell) PopStyleAndCell();
  PopStyleAndCell();
  // The order matters: the model is linked, then visibility is brought up to date, then the
  // post-open commands run, and only after them are the cells laid out, so the layout sees what
  // the earlier steps changed.
  bool ok = m_modelFactory.LinkAndBuild();
  const bool prototype = m_modelFactory.IsPrototypeBuild();
  if (!prototype) {
    if (m_base.layoutCell) m_base.layoutCell->UpdateVisibility();
    for (Layout::ILayoutCell* cell : m_topCells) {
      if (cell != m_base.layoutCell) cell->UpdateVisibility();
    }
  }
  RunPostOpenCommands(ok);
  if (!prototype) {
    LayOutCells();
    // Prototype builds push no open list, as BeginWindow shows, so they have none to pop.
    PopOpenList();
  }
  Info("Building widgets...");
  if (!prototype) m_host->SetOpenListEnableSource(m_base.openList);
  return ok;
}

bool CSkinUIElementsHandler::EndItem() {
  bool ok = m_modelFactory.LinkAndBuild();
  RunPostOpenCommands(ok);
  // A prototype is never shown, so its cells need no layout.
  if (m_modelFactory.IsPrototypeBuild()) return ok;
  // The item's cells join a layout that may already run: bring them in line with it.
  if (Layout::ILayoutCell* cell = m_base.layoutCell; cell && cell->IsLayoutDone()) {
    cell->SetLayoutDone(true, true);
    // Resized in place and not moved to the origin like the top cells below, because the
    // surrounding layout has already positioned this cell.
    cell->Resize();
  }
  for (Layout::ILayoutCell* cell : m_topCells) {
    cell->SetLayoutDone(true, true);
    cell->LayoutAt({0.0, 0.0});
  }
  m_topCells.clear();
  return ok;
}

// ---- The element scope and the placement

int CSkinUIElementsHandler::ToDevicePixels(double size, double scale) { return RoundAway(size * scale); }

// The inverse of ToDevicePixels only up to rounding: 5 skin pixels at scale 0.5 become 3 device
// pixels, which read back as 6. A scale of 0, below 0 or NaN gives 0 and avoids the division.
int CSkinUIElementsHandler::ToSkinPixels(double size, double scale) {
  return scale > 0.0 ? RoundAway(size / scale) : 0;
}

// The element's own scaling times that of the cell around it: 1.5 inside a cell with an effective
// 2 gives 3. Without a cell, the host's scaling takes its place.
double CSkinUIElementsHandler::GetPixelScale() const {
  Layout::ILayoutCell* cell = GetCurrentCell();
  return m_scaling * (cell ? cell->GetEffectiveScaling() : m_host->GetScaling());
}

// A scaling that is not a finite number above 0 is refused like an invalid formula,
// so that no NaN or negative size reaches a layout cell.
double CSkinUIElementsHandler::ReadScaling(const IConstNamedAttributes& attributes) {
  double scaling = 1.0;
  if (!m_parser->GetFormulaDoubleAttribute(attributes, "scaling", &scaling)) return 1.0;
  if (std::isfinite(scaling) && scaling > 0.0) return scaling;
  const char* text = attributes.GetAttribute("scaling");
  Core::CCharString message;
  message.Format("Line %d:'%s' is an invalid formula.", m_parser->GetCurrentLine(), text ? text : "");
  Error(message.CStr());
  return 1.0;
}

// Has to run before the element's cell is registered, because RegisterLayoutCell and GetPixelScale
// use the m_scaling set here. It pushes exactly one font, one colour and one escapement, which
// PopStyleAndCell removes again.
void CSkinUIElementsHandler::OpenElementScope(const IConstNamedAttributes& attributes, bool startsWindow) {
  m_scaling = ReadScaling(attributes);
  const double pixelScale = GetPixelScale();
  char text[40];
  // If the number cannot be formatted, the variable keeps its former value.
  if (Core::FormatDouble(pixelScale, text, sizeof text, 20) > 0)
    m_parser->SetVariable("PIXEL_SCALE_FACTOR", text);

  // Works on a copy, so the changes end with this element. An inherited size already contains the
  // outer scaling and takes only this element's own factor: 12 with a scaling of 1.5 becomes 18.
  auto font = std::make_unique<Graphics::CFontDescription>(GetCurrentFont());
  const int sizeMode = GetCurrentFontSizeMode();
  if (startsWindow) {
    font->Assign(Graphics::GetDefaultGUIFontDescription());
    font->SetSize(RoundAway(font->GetSize() * pixelScale), sizeMode);
  }
  if (m_scaling != 1.0) font->SetSize(RoundAway(font->GetSize() * m_scaling), sizeMode);
  const int enclosedMode =
      SkinUI::ReadFontAttributes(*font, attributes, pixelScale, sizeMode, [this](const std::string& text) {
        Warning(std::string(m_parser->GetCurrentFile()) + ", line " +
                std::to_string(m_parser->GetCurrentLine()) + ":" + text);
      });
  m_fonts.push_back({std::move(font), enclosedMode});

  // A window starts afresh with colour 0; other elements pass on the colour around them when they
  // name none.
  const std::uint32_t inherited = startsWindow ? 0u : GetCurrentTextColor();
  m_colors.push_back(SkinUI::ReadColor(attributes.GetAttribute("text_color"), inherited));

  double escapement = GetCurrentEscapement();
  // Starts from the enclosing value, which stays in force when the attribute is absent.
  SkinUI::ReadNumber(attributes.GetAttribute("font_escapement"), escapement);
  m_escapements.push_back(escapement);
}

bool CSkinUIElementsHandler::RegisterLayoutCell(Layout::ILayoutCell* cell,
                                                const IConstNamedAttributes& attributes) {
  Layout::ILayoutCell* parent = GetCurrentCell();
  auto* group = dynamic_cast<Layout::IGroupLayoutCell*>(parent);
  cell->SetScaling(m_scaling);
  bool ok = true;
  // Without a group around it, as after the null cell that BeginWindow pushes, the cell has no
  // parent to take a scale from. It then gets the host's factor itself: 1.5 on a host at 2 gives
  // 3.
  if (group) {
    Layout::ILayoutOptions* options = group->AddCell(cell, Layout::CLayoutOptions(), 1);
    // An empty stack means that the group came from m_base and lies outside this content;
    // TakeOuterPlacements hands such pairs out.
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
  // Pushed even when adding the cell failed, so that the pop in the end handler still finds its
  // counterpart.
  m_cells.push_back(cell);
  return ok;
}

// Only the light parent changes; native widget and window are inherited from the enclosing record.
// The new level has no light child yet, but keeps the last native widget, since native widgets
// created inside share the same native parent.
void CSkinUIElementsHandler::PushLightWidgetParent(GUI::ILightWidget* widget) {
  CPlacementRecord record = GetCurrentParents();
  record.lightWidget = widget;
  m_parents.push_back(record);
  CLastCreatedRecord last = GetLastCreated();
  last.lightWidget = nullptr;
  m_lastCreated.push_back(last);
}

namespace {

// A dimension marked automatic keeps the content's own size, and negative sizes become 0: content
// of 40 by 20 with automatic width and a given height of 30 becomes 40 by 30. A widget without
// content graphics is left as it is.
void ApplySize(GUI::ILightWidget& widget, const Core::C2DSize& size, bool autoWidth, bool autoHeight) {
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
  const bool attributesRead =
      SkinUI::ReadLightWidgetAttributes(*this, *widget, attributes, widget->IsMouseSensitive());
  const CPlacementRecord& parents = GetCurrentParents();
  GUI::ILightWidget* parent = parents.lightWidget;
  // Inside an OpenGL host the attribute asks for nothing new, so adapters for it do not nest.
  const bool openGL = SkinUI::IsTrue(attributes.GetAttribute("opengl")) && !parents.openGL;
  // A light widget needs a light parent to live in. Where there is none, where light widgets are
  // not allowed, or where the skin asks for a native one, an adapter hosts it.
  const bool needsHost = !parent || !m_base.lightWidgetsAllowed || openGL ||
                         SkinUI::IsTrue(attributes.GetAttribute("system_widget"));
  if (needsHost) {
    GUI::CLightWidgetAdapter* adapter = MakeLightWidgetHost(widget, openGL);
    m_host->AddWidget(adapter);
    ApplySize(*widget, size, autoWidth, autoHeight);
    // The adapter is both the widget and its creator, and the light widget goes along as the
    // hosted one, so that the content is parented to it.
    return PlaceNativeWidget(adapter, adapter, widget, attributes, size, autoWidth, autoHeight, true) &&
           attributesRead;
  }
  ApplySize(*widget, size, autoWidth, autoHeight);
  // After the last light widget created at this level, when it is a sibling.
  GUI::ILightWidget* after = GetLastCreated().lightWidget;
  if (after && after->GetParent() != parent) after = nullptr;
  parent->AddChild(widget, 1, after);
  // An empty parent stack means that the parent came from m_base, so the pair is kept for
  // TakeOuterPlacements.
  if (m_parents.empty()) m_outerLightWidgets.emplace_back(parent, widget);
  m_host->AddLightWidget(widget);
  auto* cell = new GUI::CLightWidgetLayoutCell(widget, 0, 0, 0, Layout::kLayoutVertical);
  const bool read = SkinUI::ReadWidgetCellAttributes(m_modelFactory, *cell, attributes);
  // RegisterLayoutCell comes first in the chain, so the cell is registered even when reading
  // attributes failed.
  const bool ok = RegisterLayoutCell(cell, attributes) && read && attributesRead;
  PushLightWidgetParent(widget);
  return ok;
}

// Unlike PlaceLightWidget, this neither gives the widget a parent nor adds it to the host, and of
// the attributes it reads only those of the cell.
bool CSkinUIElementsHandler::PlaceRootLightWidget(GUI::ILightWidget* root,
                                                  const IConstNamedAttributes& attributes,
                                                  const Core::C2DSize& size, bool autoWidth,
                                                  bool autoHeight) {
  ApplySize(*root, size, autoWidth, autoHeight);
  auto* cell = new GUI::CLightWidgetLayoutCell(root, 0, 0, 0, Layout::kLayoutVertical);
  const bool read = SkinUI::ReadWidgetCellAttributes(m_modelFactory, *cell, attributes);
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
    SkinUI::ReadNativeWidgetOptions(*this, *widget, attributes);
  } else {
    attributesRead =
        SkinUI::ReadNativeWidgetAttributes(*this, *widget, attributes, widget->IsMouseSensitive());
  }
  // Dimensions marked automatic keep the widget's current size, and negative ones become 0.
  if (!autoWidth || !autoHeight) {
    Core::C2DSize next = widget->GetSize();
    if (!autoWidth) next.width = size.width < 0 ? 0 : size.width;
    if (!autoHeight) next.height = size.height < 0 ? 0 : size.height;
    widget->SetSize(next);
  }
  auto* cell = new GUI::CWidgetLayoutCell(widget, 0, 0, 0, Layout::kLayoutVertical);
  // Must come before the push below, while the current light widget is still the one around this
  // widget.
  cell->SetContext(GetCurrentParents().lightWidget);
  const bool read = SkinUI::ReadWidgetCellAttributes(m_modelFactory, *cell, attributes);
  const bool ok = RegisterLayoutCell(cell, attributes) && read && attributesRead;
  // Queued before the new record is pushed, because AddOpenWidgetCommand takes the current
  // placement as the parent; after the push the widget would become its own parent. A widget that
  // already exists needs no opening.
  if (queueOpen && !widget->IsCreated()) AddOpenWidgetCommand(widget, create);
  CPlacementRecord record = GetCurrentParents();
  record.widget = widget;
  // The hosted light widget is the parent of the light widgets inside.
  record.lightWidget = hosted;
  record.lightHost = hosted;
  // Once set, the OpenGL mark holds for everything nested inside.
  record.openGL = SkinUI::IsTrue(attributes.GetAttribute("opengl")) || record.openGL;
  m_parents.push_back(record);
  // The new native parent has no children yet, so both widget entries are cleared. The window
  // entry stays, because the window around has not changed.
  CLastCreatedRecord last = GetLastCreated();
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
  // The command is queued before the window's own record is pushed, so the window opens under the
  // parent that surrounds it. A window that already exists is neither queued nor added to the host
  // again.
  if (!window->IsCreated()) {
    AddOpenWindowCommand(window);
    m_host->AddWindow(window);
  }
  // Starts blank instead of copying the outer record, so that content attaches to this window and
  // not to a widget outside it.
  CPlacementRecord record;
  record.window = window;
  m_parents.push_back(record);
  m_lastCreated.push_back(CLastCreatedRecord());
  return true;
}

bool CSkinUIElementsHandler::EndWindow() {
  if (!m_modelFactory.IsPrototypeBuild()) PopOpenList();
  // Two levels close here, the content's and the window's own. The pops stop at the open frame's
  // floor, so a level that was never opened costs the outer elements nothing.
  for (int level = 0; level < 2; ++level) {
    PopPlacement();
    PopStyleAndCell();
  }
  return true;
}

void CSkinUIElementsHandler::CopyWindowContentAttributes(const IConstNamedAttributes& window,
                                                         Containers::CNamedAttributes& content) {
  // Everything is copied first and then corrected, so attributes unknown here also reach the
  // content.
  content.Clear();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(window.CreateNamesIterator());
  for (names->First(); !names->IsDone(); names->Next()) {
    content.SetAttribute(names->Current(), window.GetAttribute(names->Current()));
  }
  // The content gets an id of its own, "main.content" for a window "main", so that the two do not
  // claim the same name.
  if (const char* id = window.GetAttribute("id"); id && *id)
    content.SetAttribute("id", (std::string(id) + ".content").c_str());
  for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
    content.RemoveAttribute(name);
  // Set after the copy, so it replaces whatever the window's own attribute said.
  content.SetAttribute("mouse_sensitive", "true");
}

// In a prototype build nothing is queued, and without any parent the command is silently left out.
void CSkinUIElementsHandler::AddOpenWidgetCommand(GUI::IWidget* widget, GUI::IChildCreate* create) {
  if (m_modelFactory.IsPrototypeBuild()) return;
  ISkinWidgetOpenList* list = GetCurrentOpenList();
  if (!list) list = &m_host->GetOpenList();
  const CPlacementRecord& parents = GetCurrentParents();
  // The order picks the innermost parent: a plain native widget clears the light widget in its
  // record and a window starts a blank record, so a light widget that is set lies inside the other
  // two.
  if (parents.lightWidget) {
    list->AddCommand(new TOpenWidgetCommand<GUI::ILightWidget>(widget, create, parents.lightWidget, nullptr));
  } else if (parents.widget) {
    list->AddCommand(new TOpenWidgetCommand<GUI::IWidget>(widget, create, parents.widget, nullptr));
  } else if (parents.window) {
    list->AddCommand(new TOpenWidgetCommand<GUI::IWindow>(widget, create, parents.window, nullptr));
  }
}

// Chooses list and parent as AddOpenWidgetCommand does. A window without any parent gets no
// command here, but BeginWindow still adds it to the host.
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
