/*
 * Keeps the stacks that tell a new element where it goes and what it inherits: cells, placements,
 * fonts, colors, tables, menus, open lists. The getters shown fall back to m_base where their
 * stack is empty, so a build can start inside a layout that exists already. A framed begin handler
 * records the stack sizes, and its end handler trims back to them. EndRoot closes a whole skin: it
 * pops the root, links the model, runs the queued commands and then lays out the cells. EndItem
 * does the same work for content added to a base cell, but pops nothing.
 */
#include "appengine/skinui/load/SkinUIElementsHandler.h"

#include <utility>

#include "appengine/skinui/actions/GuiActionFactories.h"
#include "core/CaptureObject.h"
#include "gui/layout/BaseGroupLayoutCell.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

// Takes off at most one entry, and only one above the floor: with a floor of 2, a stack of 3
// shrinks to 2 and a stack of 2 stays as it is. A floor of 0 makes it a pop that tolerates an
// empty stack.
template <class T>
void PopAbove(std::vector<T>& stack, std::size_t floor) {
  if (stack.size() > floor) stack.pop_back();
}

}  // namespace

// The host must not be null, as the initializer list dereferences it for its model; parent may be
// null and then gives the factory a null parent model.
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
  RegisterUIBuildHandlers();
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

// An empty name or a null element is ignored without a message. The pointer is stored as given and
// later captured by the parser's handlers, so the element must outlive them. It takes effect at
// the next RegisterCustomElements.
void CSkinUIElementsHandler::AddCustomElement(const char* name, ISkinCustomElement* element) {
  if (name && *name && element) m_customElements.emplace_back(name, element);
}

// ClearStacks sets the pending state back to null, so the state has to be given after the last
// ClearStacks before the parse.
void CSkinUIElementsHandler::SetLoadData(CModelState* state) { m_modelFactory.SetPendingState(state); }

// ---- State

const Graphics::CFontDescription& CSkinUIElementsHandler::GetCurrentFont() const {
  // The reference survives further pushes, because each entry holds its font by pointer, but not
  // the pop of the entry it came from.
  return m_fonts.empty() ? m_base.font : *m_fonts.back().font;
}

int CSkinUIElementsHandler::GetCurrentFontSizeMode() const {
  return m_fonts.empty() ? m_base.fontSizeMode : m_fonts.back().sizeMode;
}

ISkinWidgetOpenList* CSkinUIElementsHandler::GetCurrentOpenList() const {
  // A null entry on top is returned as it is; the commands that open widgets and windows then use
  // the host's own list.
  if (!m_openLists.empty()) return m_openLists.back();
  return m_base.openList;
}

// Captures the innermost value of each stack, not the stacks themselves, so any nesting collapses
// into one base level for RestoreState. The cell, table and parents are plain pointers and must
// still exist when the state is restored.
void CSkinUIElementsHandler::GetState(CHandlerState& state) const {
  state.layoutCell = GetCurrentCell();
  state.layoutCellFit = 0;
  if (auto* group = dynamic_cast<Layout::CBaseGroupLayoutCell*>(state.layoutCell)) {
    // Bit 1 stands for fit width and bit 2 for fit height, so a group that fits both ways records
    // 3.
    state.layoutCellFit = (group->IsFitContentWidth() ? 1 : 0) | (group->IsFitContentHeight() ? 2 : 0);
  }
  state.table = m_tables.empty() ? m_base.table : m_tables.back().table;
  state.tableRow = m_tables.empty() ? m_base.tableRow : m_tables.back().row;
  state.parents = GetCurrentParents();
  // Elements built later from this state start without a light host and outside OpenGL, so one
  // with "opengl" set gets a host of its own again.
  state.parents.lightHost = nullptr;
  state.parents.openGL = false;
  state.lastCreated = GetLastCreated();
  state.parent3D = m_objects3D.empty() ? m_base.parent3D : m_objects3D.back();
  state.closed3D = m_current3D;
  state.openList = m_modelFactory.IsPrototypeBuild() ? nullptr : GetCurrentOpenList();
  state.font.Assign(GetCurrentFont());
  state.fontSizeMode = GetCurrentFontSizeMode();
  state.fontEscapement = GetCurrentEscapement();
  state.textColor = GetCurrentTextColor();
  state.lightWidgetsAllowed = m_base.lightWidgetsAllowed;
}

// Replaces m_base but empties no stack, and entries on a stack still win over m_base: call
// ClearStacks first when the state is to apply at once.
void CSkinUIElementsHandler::RestoreState(const CHandlerState& state) {
  m_base = state;
  if (auto* group = dynamic_cast<Layout::CBaseGroupLayoutCell*>(state.layoutCell)) {
    group->SetFitContentWidth((state.layoutCellFit & 1) != 0);
    group->SetFitContentHeight((state.layoutCellFit & 2) != 0);
  }
  if (state.table) state.table->SetCurrentRow(state.tableRow);
  // This record is the level that PopPlacement updates when an outermost element closes, so the
  // next sibling follows what was last created in the restored place.
  m_lastCreated.push_back(state.lastCreated);
  m_current3D = state.closed3D;
}

// Leaves m_base alone. Queued post-open commands are dropped without running, and the outer
// placements are lost unless TakeOuterPlacements fetched them before.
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

std::size_t CSkinUIElementsHandler::GetStackDepth() const {
  return m_cells.size() + m_tables.size() + m_objects3D.size() + m_parents.size() + m_lastCreated.size() +
         m_fonts.size() + m_escapements.size() + m_colors.size() + m_menus.size() + m_openLists.size() +
         m_frames.size() + m_postOpen.size() + m_topCells.size() + (m_current3D ? 1 : 0) +
         (m_popupMenu ? 1 : 0) + m_outerCells.size() + m_outerLightWidgets.size();
}

void CSkinUIElementsHandler::TakeOuterPlacements(
    std::vector<std::pair<Layout::IGroupLayoutCell*, Layout::ILayoutCell*>>& cells,
    std::vector<std::pair<GUI::ILightWidget*, GUI::ILightWidget*>>& lightWidgets) {
  // Moves the (parent, child) pairs out and leaves the lists empty, so a second call returns
  // nothing new.
  cells = std::exchange(m_outerCells, {});
  lightWidgets = std::exchange(m_outerLightWidgets, {});
}

// ---- Element frames: an end handler pops only what its own begin pushed, so one
// element that refused to open cannot unbalance the stacks for the rest of the skin.

CSkinUIElementsHandler::CFrame CSkinUIElementsHandler::CurrentSizes() const {
  // The values must follow the order of CFrame's fields. m_lastCreated has no entry because
  // PopPlacement pops it together with m_parents.
  return {m_cells.size(),       m_tables.size(), m_objects3D.size(), m_parents.size(),   m_fonts.size(),
          m_escapements.size(), m_colors.size(), m_menus.size(),     m_openLists.size(), false};
}

bool CSkinUIElementsHandler::BeginFramed(const std::function<bool()>& begin) {
  // The frame is pushed before begin runs and stays whatever begin returns; EndFramed takes it
  // off. The new frame counts towards the limit, so an element at exactly kMaxElementDepth is
  // still built and the next one inside it is refused.
  m_frames.push_back(CurrentSizes());
  if (m_frames.size() > kMaxElementDepth) {
    m_frames.back().refused = true;
    // Reported once until ClearStacks resets the mark, however many elements are too deep.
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
  // A refused element never ran its begin, so its end is skipped too; the failure was already
  // returned by BeginFramed.
  const bool ok = m_frames.back().refused || end();
  // Trimming comes before the pop: the argument refers to the frame on the stack, and PopPlacement
  // and Pop3DObject take their floor from the open frame.
  TrimToFrame(m_frames.back());
  m_frames.pop_back();
  return ok;
}

// Removes what the end handler left: with 2 cells at the start and 3 now, one goes. Placements and
// 3D objects go through their own pop routines, which also update the last-created records and
// m_current3D. Those routines refuse to go below the open frame, so the argument must be that
// frame, or the loops would not finish.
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

void CSkinUIElementsHandler::RegisterElement(const char* name, BeginMember begin, EndMember end) {
  // Without an end handler no frame is opened: what such an element pushes belongs to the
  // enclosing frame and stays until that one is trimmed.
  if (!end) {
    m_parser->RegisterBeginElementHandler(name, this, begin);
    return;
  }
  m_parser->RegisterBeginElementHandler(name, [this, begin](const IConstNamedAttributes& a) {
    return BeginFramed([&] { return (this->*begin)(a); });
  });
  m_parser->RegisterEndElementHandler(name,
                                      [this, end] { return EndFramed([&] { return (this->*end)(); }); });
}

void CSkinUIElementsHandler::RegisterFramedElement(const char* name,
                                                   std::function<bool(const IConstNamedAttributes&)> begin,
                                                   std::function<bool()> end) {
  m_parser->RegisterBeginElementHandler(name,
                                        [this, begin = std::move(begin)](const IConstNamedAttributes& a) {
                                          return BeginFramed([&] { return begin(a); });
                                        });
  m_parser->RegisterEndElementHandler(name, [this, end = std::move(end)] { return EndFramed(end); });
}

void CSkinUIElementsHandler::RegisterCustomElements(bool preParse) {
  for (auto& [name, element] : m_customElements) {
    // The lambdas capture this copy of the pointer, so later growth of m_customElements cannot
    // leave them with a stale reference.
    ISkinCustomElement* custom = element;
    if (preParse) {
      m_parser->RegisterBeginElementHandler(name.c_str(), [this, custom](const IConstNamedAttributes& a) {
        // Kept apart from the && below, so that the element's own PreParse runs even when the drag
        // and drop ids fail.
        const bool ids = PreParseDragDrop(a);
        return custom->PreParse(*this, a) && ids;
      });
      m_parser->RegisterEndElementHandler(name.c_str(), [] { return true; });
      continue;
    }
    m_parser->RegisterBeginElementHandler(name.c_str(), [this, custom](const IConstNamedAttributes& a) {
      return BeginFramed([&] { return custom->Begin(*this, a); });
    });
    m_parser->RegisterEndElementHandler(
        name.c_str(), [this, custom] { return EndFramed([&] { return custom->End(*this); }); });
  }
}

// ---- Pops

void CSkinUIElementsHandler::PopPlacement() {
  const CFrame* frame = OpenFrame();
  if (m_parents.size() <= (frame ? frame->parents : 0)) return;
  const CPlacementRecord closing = m_parents.back();
  m_parents.pop_back();
  CLastCreatedRecord inner;
  // inner is what was created inside the closing placement; level is the record of the placement
  // around it, which the next sibling will read.
  if (!m_lastCreated.empty()) {
    inner = m_lastCreated.back();
    m_lastCreated.pop_back();
  }
  CLastCreatedRecord& level = m_lastCreated.empty() ? m_base.lastCreated : m_lastCreated.back();
  const CPlacementRecord& outer = GetCurrentParents();
  // The next sibling goes after the last object created at its own level.
  if (closing.widget) {
    // A widget W closing inside P becomes the last widget of P's level. If both records name the
    // same native widget, as for a light widget inside it, the last native child created inside
    // moves up instead, since both levels share that parent.
    if (closing.widget != outer.widget) {
      level.widget = closing.widget;
    } else if (inner.widget) {
      level.widget = inner.widget;
    }
    if (closing.lightWidget && closing.lightWidget != outer.lightWidget)
      level.lightWidget = closing.lightWidget;
    if (!m_parents.empty() && closing.lightHost && outer.widget == closing.widget)
      m_parents.back().lightHost = closing.lightHost;
  } else if (closing.lightWidget && closing.lightWidget != outer.lightWidget) {
    level.lightWidget = closing.lightWidget;
  }
  if (closing.window) {
    if (closing.window != outer.window) {
      level.window = closing.window;
    } else if (inner.window) {
      level.window = inner.window;
    }
  }
}

// Undoes one OpenElementScope and one RegisterLayoutCell. Each stack has its own floor, so an
// element that opened a scope but no cell leaves its parent's cell in place.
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
  // The closed object stays reachable here after leaving the stack, and GetState hands it on as
  // closed3D.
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
    // The base cell takes m_rootLayoutDone, not a plain true, and is laid out at the origin only
    // without a parent cell; otherwise its place is the parent's business. The loop skips it, as a
    // top-level root is also in m_topCells.
    root->SetLayoutDone(m_rootLayoutDone, true);
    if (m_rootLayoutDone && !root->GetParentCell()) root->LayoutAt({0.0, 0.0});
  }
  for (Layout::ILayoutCell* cell : m_topCells) {
    if (cell == root) continue;
    cell->SetLayoutDone(true, true);
    cell->LayoutAt({0.0, 0.0});
  }
  m_topCells.clear();
}

bool CSkinUIElementsHandler::EndRoot(bool popExtraPlacement, bool popExtraCell) {
  PopPlacement();
  if (popExtraPlacement) PopPlacement();
  if (popExtraCell) PopStyleAndCell();
  PopStyleAndCell();
  // A failed link does not stop the steps below: commands and layout still run and the result is
  // returned at the end. The commands run before LayOutCells, so the layout starts from what they
  // changed.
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
    // Matches the push in StartSkin, which is also left out for a prototype build.
    PopOpenList();
  }
  Info("Building widgets...");
  if (!prototype) m_host->SetOpenListEnableSource(m_base.openList);
  return ok;
}

bool CSkinUIElementsHandler::EndItem() {
  bool ok = m_modelFactory.LinkAndBuild();
  RunPostOpenCommands(ok);
  if (m_modelFactory.IsPrototypeBuild()) return ok;
  // The item's cells join a layout that may already run: bring them in line with it.
  if (Layout::ILayoutCell* cell = m_base.layoutCell; cell && cell->IsLayoutDone()) {
    cell->SetLayoutDone(true, true);
    cell->Resize();
  }
  for (Layout::ILayoutCell* cell : m_topCells) {
    cell->SetLayoutDone(true, true);
    cell->LayoutAt({0.0, 0.0});
  }
  m_topCells.clear();
  return ok;
}

}  // namespace Wexel::AppEngine
