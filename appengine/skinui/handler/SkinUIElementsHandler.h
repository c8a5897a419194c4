// The element handler of a skin's widget pass: the model factory it embeds, the
// stacks of open parents, layout cells, menus and text styles that the element
// creators push and the end handlers pop, the element scope, the placement routines
// and the end of the root element. The creators live in the element files and reach
// the parser through the element tables (SkinUIElementTables.h).
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "appengine/model/SkinModelFactory.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/handler/HandlerState.h"
#include "appengine/skinui/handler/SkinUIHost.h"
#include "gui/windowing/ResourcesManager.h"

namespace Wexel::Layout {
class CGroupLayoutCell;
}

namespace Wexel::AppEngine {

class CSkinUIElementsHandler;
class CPopupMenuWidget;
class CDirectoryMenuBuilder;
struct CMenuItemRecord;

// An element that the application adds to the skin vocabulary.
class ISkinCustomElement {
 public:
  // Pass 1: records what the element refers to beyond its drag and drop ids.
  virtual bool PreParse(CSkinUIElementsHandler& handler,
                        const Containers::IConstNamedAttributes& attributes) = 0;
  // Pass 2: opens the style scope, creates and places the element.
  virtual bool Begin(CSkinUIElementsHandler& handler,
                     const Containers::IConstNamedAttributes& attributes) = 0;
  // Pops what Begin pushed (PopPlacement, PopStyleAndCell, ...).
  virtual bool End(CSkinUIElementsHandler& handler) = 0;
  virtual ~ISkinCustomElement() = default;
};

// One built-in element: begin opens the element's scope, makes and places what it
// builds; end pops what begin pushed. Both run inside the element's frame.
struct CSkinElementRow {
  const char* name;
  bool (*begin)(CSkinUIElementsHandler&, const Containers::IConstNamedAttributes&);
  bool (*end)(CSkinUIElementsHandler&);
};

// Used on the loading thread only; takes no lock.
class CSkinUIElementsHandler {
 public:
  // Elements open inside each other beyond this depth are not built: each level costs
  // every later layout and drawing a call deeper, so a skin cannot nest them without bound.
  static constexpr std::size_t kMaxElementDepth = 256;
  // The largest size in device pixels a skin can give.
  static constexpr int kMaxDevicePixels = SkinUI::kMaxDevicePixels;

  // parent: the skin whose model this one resolves and exposes identifiers in (a
  // collection item's host); may be null. None is owned; the parser must outlive the
  // handler, which takes its handlers off the parser when it goes.
  CSkinUIElementsHandler(Core::IMessageLog* log, CSkinParser* parser, ISkinUI* host,
                         GUI::IResourcesManager* resources, ISkinUI* parent);
  CSkinUIElementsHandler(const CSkinUIElementsHandler&) = delete;
  CSkinUIElementsHandler& operator=(const CSkinUIElementsHandler&) = delete;
  ~CSkinUIElementsHandler();

  // An element whose end pops only what its begin pushed (the root element).
  void RegisterFramedElement(const char* name,
                             std::function<bool(const Containers::IConstNamedAttributes&)> begin,
                             std::function<bool()> end);
  // Each row as a framed element.
  void RegisterFramedElements(std::span<const CSkinElementRow> rows);
  // Not owned; registered by both passes after the built-in elements.
  void AddCustomElement(const char* name, ISkinCustomElement* element);
  // The same, owned by the handler; without a name the element goes at once.
  void AdoptCustomElement(const char* name, std::unique_ptr<ISkinCustomElement> element);
  // What a nested skin hands on to its own handler.
  const std::vector<std::pair<std::string, ISkinCustomElement*>>& GetCustomElements() const noexcept {
    return m_customElements;
  }

  void GetState(CHandlerState& state) const;
  void RestoreState(const CHandlerState& state);
  // Empties every stack and pointer, deletes the pending post-open commands and
  // resets the model factory.
  void ClearStacks();

  // The element scope: scaling, "PIXEL_SCALE_FACTOR" and the pushed text style.
  void OpenElementScope(const Containers::IConstNamedAttributes& attributes, bool startsWindow);
  double GetPixelScale() const;
  double GetElementScaling() const noexcept { return m_scaling; }
  // Skin pixels to device pixels and back, rounding half away from zero.
  static int ToDevicePixels(double size, double scale);
  static int ToSkinPixels(double size, double scale);

  // Placement: the cell goes into the current parent cell and is pushed; a placed
  // widget pushes a parents record. size is in device pixels; an automatic dimension
  // keeps the widget's own.
  bool PlaceLightWidget(GUI::ILightWidget* widget, const Containers::IConstNamedAttributes& attributes,
                        const Core::C2DSize& size, bool autoWidth, bool autoHeight);
  bool PlaceNativeWidget(GUI::IWidget* widget, GUI::IChildCreate* create, GUI::ILightWidget* hosted,
                         const Containers::IConstNamedAttributes& attributes, const Core::C2DSize& size,
                         bool autoWidth, bool autoHeight, bool queueOpen);
  // The skin widget's own light root, which has no parent light widget.
  bool PlaceRootLightWidget(GUI::ILightWidget* root, const Containers::IConstNamedAttributes& attributes,
                            const Core::C2DSize& size, bool autoWidth, bool autoHeight);
  // A window element: its content's first cell becomes a top cell; the window and then
  // its widgets open through openList (the window controller's, whose open command
  // stands in the skin's list). EndWindow closes it.
  bool BeginWindow(GUI::CWindow* window, ISkinWidgetOpenList* openList);
  bool EndWindow();
  // The attributes of a window's content element: the id + ".content", without
  // "display", "visible", "opacity" and the positions, mouse-sensitive.
  static void CopyWindowContentAttributes(const Containers::IConstNamedAttributes& window,
                                          Containers::CNamedAttributes& content);
  // Adds the cell (owned by its parent, or by the host as a top cell) with the
  // element's layout options and pushes it.
  bool RegisterLayoutCell(Layout::ILayoutCell* cell, const Containers::IConstNamedAttributes& attributes);
  void AddOpenWidgetCommand(GUI::IWidget* widget, GUI::IChildCreate* create);
  void AddOpenWindowCommand(GUI::IChildCreate* window);
  void AddPostOpenCommand(Core::TIReturnCommand<bool>* command) { m_postOpen.emplace_back(command); }

  // The innermost open TABLE, else the base state's table; may be null.
  Layout::CTableLayoutCell* GetCurrentTable() const;
  void PushTable(Layout::CTableLayoutCell* table) { m_tables.push_back({table, nullptr}); }
  // A new row of the current table, which the content that follows fills; a row of the
  // base state's table is handed to the host as well. Null without a table.
  Layout::ITableLayoutRow* AddTableRow(const Layout::CTableLayoutCell::CRowOptions& options);

  // The pops of the end handlers; each pops only what the open element pushed.
  void PopPlacement();
  void PopStyleAndCell();
  void Pop3DObject();
  // VIEW_3D pushes its scene's root, each 3D object element itself.
  void Push3DObject(ISkin3DObject* object) { m_objects3D.push_back(object); }
  void PushOpenList(ISkinWidgetOpenList* list);
  void PopOpenList();

  // What the creators read.
  Layout::ILayoutCell* GetCurrentCell() const { return m_cells.empty() ? m_base.layoutCell : m_cells.back(); }
  const CPlacementRecord& GetCurrentParents() const {
    return m_parents.empty() ? m_base.parents : m_parents.back();
  }
  const CLastCreatedRecord& GetLastCreated() const {
    return m_lastCreated.empty() ? m_base.lastCreated : m_lastCreated.back();
  }
  const Graphics::CFontDescription& GetCurrentFont() const;
  // What a tooltip shows without a font of its own; made on first use, kept until the
  // handler goes.
  const Graphics::IFont& GetDefaultTooltipFont();
  int GetCurrentFontSizeMode() const;
  std::uint32_t GetCurrentTextColor() const { return m_colors.empty() ? m_base.textColor : m_colors.back(); }
  double GetCurrentEscapement() const {
    return m_escapements.empty() ? m_base.fontEscapement : m_escapements.back();
  }
  ISkinWidgetOpenList* GetCurrentOpenList() const;
  const CHandlerState& GetBaseState() const noexcept { return m_base; }
  void SetBaseLayoutCell(Layout::ILayoutCell* cell) noexcept { m_base.layoutCell = cell; }
  void SetLightWidgetsAllowed(bool allowed) noexcept { m_base.lightWidgetsAllowed = allowed; }
  ISkin3DObject* GetCurrent3DParent() const noexcept { return m_current3D; }
  // What new 3D objects go into: the innermost open one, else the base state's; null
  // outside a 3D view.
  ISkin3DObject* GetCurrent3DContainer() const noexcept {
    return m_objects3D.empty() ? m_base.parent3D : m_objects3D.back();
  }
  CPopupMenuWidget* GetCurrentPopupMenu() const noexcept { return m_popupMenu; }
  void SetCurrentPopupMenu(CPopupMenuWidget* menu) noexcept { m_popupMenu = menu; }
  // A pop-up menu the skin made (owned by its model).
  void AddPopupMenu(CPopupMenuWidget* menu) { m_popups.push_back(menu); }
  // The innermost open menu entry that takes items, null outside one (owned by the model).
  CMenuItemRecord* GetCurrentMenuEntry() const noexcept { return m_menus.empty() ? nullptr : m_menus.back(); }
  void PushMenuEntry(CMenuItemRecord* entry) { m_menus.push_back(entry); }
  // The builders of the open FILE_SELECT_MENU elements (null: no scan on load); the pop
  // answers false when none is open.
  void PushFileMenuScan(CDirectoryMenuBuilder* builder) { m_fileMenuScans.push_back(builder); }
  bool PopFileMenuScan(CDirectoryMenuBuilder*& builder);
  // The pop-up menus of the skin loaded since the stacks were last cleared, in the
  // skin's order; owned by its model.
  const std::vector<CPopupMenuWidget*>& GetPopupMenus() const noexcept { return m_popups; }
  std::size_t GetStackDepth() const;

  CSkinModelFactory& GetModelFactory() noexcept { return m_modelFactory; }
  CSkinParser& GetParser() const noexcept { return *m_parser; }
  Core::IMessageLog* GetMessageLog() const noexcept { return m_log; }
  ISkinUI& GetHost() const noexcept { return *m_host; }
  ISkinUI* GetParentHost() const noexcept { return m_parentHost; }
  GUI::IResourcesManager* GetResources() const noexcept { return m_resources; }
  void SetTopLevel(bool topLevel) noexcept { m_topLevel = topLevel; }
  bool IsTopLevel() const noexcept { return m_topLevel; }
  void SetRootLayoutDone(bool done) noexcept { m_rootLayoutDone = done; }
  void SetLoadData(CModelState* state);
  void Error(const std::string& text) const;
  void Warning(const std::string& text) const;
  void Info(const char* text) const;

  // The end of the root element: links the model, runs the post-open commands, lays
  // the cells out and hands the open list to the host. popExtraPlacement and
  // popExtraCell close the second level a root may open.
  bool EndRoot(bool popExtraPlacement, bool popExtraCell);
  // The end of a collection item's content: links its model, runs its post-open
  // commands and lays out the cell it stands in.
  bool EndItem();
  // The cells and light widgets placed straight into the base state's parents (what a
  // collection item must take away again); the lists are emptied.
  void TakeOuterPlacements(std::vector<std::pair<Layout::IGroupLayoutCell*, Layout::ILayoutCell*>>& cells,
                           std::vector<std::pair<GUI::ILightWidget*, GUI::ILightWidget*>>& lightWidgets);

 private:
  struct CFontEntry {
    std::unique_ptr<Graphics::CFontDescription> font;
    int sizeMode;
  };
  struct CTableEntry {
    Layout::CTableLayoutCell* table;
    Layout::ITableLayoutRow* row;
  };
  // The stack sizes when an element with an end handler began.
  struct CFrame {
    std::size_t cells, tables, objects3D, parents, fonts, escapements, colors, menus, openLists;
    // The element was too deep: neither its begin nor its end runs.
    bool refused;
  };
  bool BeginFramed(const std::function<bool()>& begin);
  bool EndFramed(const std::function<bool()>& end);
  CFrame CurrentSizes() const;
  // How far a pop may go: the open element's frame, or the bottom outside elements.
  const CFrame* OpenFrame() const { return m_frames.empty() ? nullptr : &m_frames.back(); }
  void TrimToFrame(const CFrame& frame);
  void RunPostOpenCommands(bool& ok);
  void LayOutCells();
  double ReadScaling(const Containers::IConstNamedAttributes& attributes);
  void PushLightWidgetParent(GUI::ILightWidget* widget);

  bool m_topLevel = false;
  double m_scaling = 1.0;
  CSkinParser* m_parser;
  std::vector<Layout::ILayoutCell*> m_cells;
  std::vector<CTableEntry> m_tables;
  std::vector<ISkin3DObject*> m_objects3D;
  std::vector<CPlacementRecord> m_parents;
  std::vector<CLastCreatedRecord> m_lastCreated;
  std::vector<CFontEntry> m_fonts;
  std::vector<double> m_escapements;
  std::vector<std::uint32_t> m_colors;
  std::vector<CMenuItemRecord*> m_menus;
  std::vector<ISkinWidgetOpenList*> m_openLists;
  std::vector<CFrame> m_frames;
  bool m_depthReported = false;
  ISkin3DObject* m_current3D = nullptr;
  CPopupMenuWidget* m_popupMenu = nullptr;
  // The open FILE_SELECT_MENU elements' builders (null: no scan on load).
  std::vector<CDirectoryMenuBuilder*> m_fileMenuScans;
  std::vector<CPopupMenuWidget*> m_popups;
  Core::IMessageLog* m_log;
  GUI::IResourcesManager* m_resources;
  CSkinModelFactory m_modelFactory;
  ISkinUI* m_host;
  ISkinUI* m_parentHost;
  bool m_rootLayoutDone = true;
  CHandlerState m_base;
  std::unique_ptr<Graphics::IFont> m_tooltipFont;
  std::vector<std::pair<std::string, ISkinCustomElement*>> m_customElements;
  std::vector<std::unique_ptr<ISkinCustomElement>> m_ownedCustomElements;
  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> m_postOpen;
  std::vector<Layout::ILayoutCell*> m_topCells;
  std::vector<std::pair<Layout::IGroupLayoutCell*, Layout::ILayoutCell*>> m_outerCells;
  std::vector<std::pair<GUI::ILightWidget*, GUI::ILightWidget*>> m_outerLightWidgets;
};

}  // namespace Wexel::AppEngine
