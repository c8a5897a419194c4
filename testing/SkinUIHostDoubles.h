// Test doubles of a skin host for the skin UI builder, headless: a skin model with
// hand-fired timers, a light-widget root, the cells and widgets the skin hands over, and
// test elements (registered as custom elements) that place colour light widgets and
// group cells. Shared by the tests and the skin load benchmark.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/handler/WidgetOpenList.h"
#include "appengine/skinui/load/SkinUIFactory.h"
#include "core/NumberText.h"
#include "gui/graphics/surface/EmptyGraphics.h"
#include "gui/graphics/text/PrivateFonts.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/lightwidgets/ContentLightWidgets.h"

namespace SkinUITest {

using namespace Wexel;
using namespace Wexel::AppEngine;
using Containers::IConstNamedAttributes;

// Every message, information too, as "type text".
class CAllLog : public Core::IMessageLog {
 public:
  void Log(std::int32_t type, const char* text, std::int32_t) override {
    // A type outside 0 to 2 is recorded as "error", so type 1 gives "warning text" and type 7
    // gives "error text".
    static const char* const kTypes[] = {"error", "warning", "info"};
    lines.push_back(std::string(kTypes[type < 0 || type > 2 ? 0 : type]) + " " + text);
  }
  // The result follows the order of the log, not that of wanted, and a message logged twice
  // appears twice. Comparing it with wanted therefore checks order and repeats as well as
  // presence.
  std::vector<std::string> Infos(const std::vector<std::string>& wanted) const {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
      for (const std::string& w : wanted) {
        if (line == "info " + w) found.push_back(w);
      }
    }
    return found;
  }
  // Compares whole recorded lines, so the caller includes the type, as in "warning text".
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines) n += l == line ? 1 : 0;
    return n;
  }
  bool HasErrorContaining(const std::string& part) const {
    for (const std::string& l : lines) {
      // rfind with position 0 can match only at the start, which makes it a prefix test; part may
      // then stand anywhere in the line.
      if (l.rfind("error ", 0) == 0 && l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

// Collects what the skin hands over in public lists that tests read, and lets it all go in Close.
// Close commands, widgets and top cells are owned here; rows, light widgets and capture sources
// are plain pointers that are never deleted here.
class CTestSkinUI : public ISkinUI {
 public:
  CTestSkinUI(System::ITimerProvider* timers, System::IThreadInvoker* invoker, Core::IMessageLog* log,
              double scaling = 1.0)
      : m_model(timers, invoker, nullptr, log),
        m_timers(timers),
        m_invoker(invoker),
        m_log(log),
        m_scaling(scaling) {}
  // Close may already have run by now, as it has under CTestSkinWidget. The second run finds the
  // lists empty and only repeats the model's Disconnect and Reset.
  ~CTestSkinUI() override { Close(); }

  // What a skin widget does when it lets the skin go: bindings first, then cells, then widgets.
  void Close() {
    // Commands run in the order they were added, while the model, cells and widgets still exist.
    // One that added another close command would change the vector during this loop, so they must
    // not.
    for (auto& command : closeCommands) command->Execute();
    closeCommands.clear();
    m_model.Disconnect();
    m_model.Reset();
    // Rows go newest first and before the top cells are destroyed. They get a Remove call rather
    // than a delete, because the list does not own them.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) (*it)->Remove();
    rows.clear();
    topCells.clear();
    widgets.clear();
    // Forgets the pointers only; CTestSkinWidget takes the light widgets out of its root after
    // this.
    lightWidgets.clear();
    // AddFontFile only notes the path, so the fonts noted during loading are unregistered here,
    // once for each time a path was added.
    for (const std::string& path : fontFiles) Graphics::RemovePrivateFont(path.c_str());
    fontFiles.clear();
  }

  ISkinModel& GetSkinModel() override { return m_model; }
  double GetScaling() override { return m_scaling; }
  void SetScaling(double scaling) { m_scaling = scaling; }
  void AddWindow(GUI::IWindow*) override { ++windows; }
  void AddWidget(GUI::IWidget* widget) override { widgets.emplace_back(widget); }
  void AddLightWidget(GUI::ILightWidget* widget) override { lightWidgets.push_back(widget); }
  void AddTopCell(Layout::ILayoutCell* cell) override { topCells.emplace_back(cell); }
  void AddOwnedRow(Layout::ITableLayoutRow* row) override { rows.push_back(row); }
  void AddCloseCommand(Core::ICommand* command) override { closeCommands.emplace_back(command); }
  // Shares the list of the close commands, so both kinds run in one sequence, ahead of the model's
  // own Disconnect.
  void AddDisconnectCommand(Core::ICommand* command) override { closeCommands.emplace_back(command); }
  void AddFontFile(const char* path) override { fontFiles.emplace_back(path); }
  void AddCaptureSource(const Core::IConstCapture* source) override { captureSources.push_back(source); }
  void RemoveCaptureSource(const Core::IConstCapture* source) override {
    // Drops every entry of this source, so one removal undoes repeated additions; an unknown
    // source changes nothing.
    captureSources.erase(std::remove(captureSources.begin(), captureSources.end(), source),
                         captureSources.end());
  }
  ISkinWidgetOpenList& GetOpenList() override { return openList; }
  // A null source runs the open list at once. With any other source the list is left waiting and
  // the pointer is only kept for the test to see; both cases raise the call count.
  void SetOpenListEnableSource(ISkinWidgetOpenList* source) override {
    enableSource = source;
    ++enableSourceCalls;
    if (!source) openList.Execute();
  }
  int GetRefreshPriority() override { return refreshPriority; }
  void SetRefreshPriority(int priority) override { refreshPriority = priority; }
  ISkinUI* CreateItemSkin(const char*) override {
    ++itemSkins;
    // The new skin shares the timers, invoker and log, and takes the scaling of this moment; a
    // later SetScaling here does not reach it. No pointer to it is kept, so the caller has to
    // delete it.
    return new CTestSkinUI(m_timers, m_invoker, m_log, m_scaling);
  }

  CSkinModel& Model() noexcept { return m_model; }

  std::vector<std::unique_ptr<Core::ICommand>> closeCommands;
  std::vector<std::string> fontFiles;
  std::vector<const Core::IConstCapture*> captureSources;
  std::vector<std::unique_ptr<Layout::ILayoutCell>> topCells;
  std::vector<Layout::ITableLayoutRow*> rows;
  std::vector<std::unique_ptr<GUI::IWidget>> widgets;
  std::vector<GUI::ILightWidget*> lightWidgets;
  CWidgetOpenList openList;
  ISkinWidgetOpenList* enableSource = nullptr;
  int enableSourceCalls = 0;
  int windows = 0;
  int refreshPriority = 0;
  int itemSkins = 0;

 private:
  // Declared ahead of the pointers below, so it is built before them; the constructor must pass it
  // its own arguments, not those members.
  CSkinModel m_model;
  System::ITimerProvider* m_timers;
  System::IThreadInvoker* m_invoker;
  Core::IMessageLog* m_log;
  double m_scaling;
};

// The root light widget is declared first: the skin's cells point at it and go before it.
class CTestSkinWidget : public ISkinWidget {
 public:
  CTestSkinWidget(System::ITimerProvider* timers, System::IThreadInvoker* invoker, Core::IMessageLog* log)
      : root(new Graphics::C2DEmptyGraphics(false, true), true), skin(timers, invoker, log) {}
  // Runs while both members are alive; afterwards skin is destroyed before root, the reverse of
  // their declaration.
  ~CTestSkinWidget() override { CloseSkin(); }
  // The cells go before the light widgets they place.
  void CloseSkin() {
    skin.Close();
    root.RemoveAllChildren();
  }
  ISkinUI& GetSkinUI() override { return skin; }
  GUI::ILightWidget* GetLightRoot() override { return &root; }
  GUI::IWidget* GetNativeWidget() override { return nullptr; }

  GUI::LightWidgets::CGraphicsLightWidget root;
  CTestSkinUI skin;
};

// A light widget that shows one colour; its id is kept for the tests.
class CColorLight : public GUI::LightWidgets::CGraphicsLightWidget {
 public:
  // The colour is 0xRRGGBB, and each cast keeps the low eight bits: 0xFF8000 becomes 255, 128, 0.
  CColorLight(std::string name, std::uint32_t rgb)
      : CGraphicsLightWidget(new Graphics::CColorDrawer(
                                 {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)}, true),
                             true),
        id(std::move(name)) {}
  std::string id;
};

// Lists the direct children in iteration order. A child of another type gives "?", so positions
// and the count still match the tree.
inline std::vector<std::string> ChildIds(GUI::ILightWidget& parent) {
  std::vector<std::string> ids;
  std::unique_ptr<GUI::ILightWidgetIterator> it(parent.GetChildren());
  for (it->First(); !it->IsDone(); it->Next()) {
    auto* light = dynamic_cast<CColorLight*>(it->Current());
    ids.push_back(light ? light->id : "?");
  }
  return ids;
}

// COLOR_WIDGET: "color", "width", "height" (skin pixels), "refers" (ids required in pass 1),
// "fail" ("true": the creator fails after placing).
class CColorElement : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    handler.GetModelFactory().AddIdentifierList(a.GetAttribute("refers"));
    return true;
  }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    // The scope comes first so that the scale, font and text colour recorded below are those in
    // force inside this element.
    handler.OpenElementScope(a, false);
    const double scale = handler.GetPixelScale();
    // Below zero stands for a size that was not given; the two flags passed to PlaceLightWidget
    // are worked out from it.
    double width = -1, height = -1;
    SkinUI::ReadNumber(a.GetAttribute("width"), width);
    SkinUI::ReadNumber(a.GetAttribute("height"), height);
    const char* id = a.GetAttribute("id");
    auto* widget = new CColorLight(id ? id : "", SkinUI::ReadColor(a.GetAttribute("color"), 0x808080));
    // Counted before placing, so an element whose placement fails is included.
    ++created;
    const bool ok = handler.PlaceLightWidget(widget, a,
                                             {CSkinUIElementsHandler::ToDevicePixels(width, scale),
                                              CSkinUIElementsHandler::ToDevicePixels(height, scale)},
                                             width < 0, height < 0);
    // Recorded whether or not placing succeeded, so these three lists grow in step with created
    // and share its indexes.
    scales.push_back(scale);
    fontSizes.push_back(handler.GetCurrentFont().GetSize());
    colors.push_back(handler.GetCurrentTextColor());
    // With "fail" set, the widget is already placed and recorded when false is returned, which
    // lets a test see how the handler deals with a creator that fails late.
    return ok && !SkinUI::IsTrue(a.GetAttribute("fail"));
  }
  bool End(CSkinUIElementsHandler& handler) override {
    // Undoes Begin in reverse: the placement was made last, the scope and cell first.
    handler.PopPlacement();
    handler.PopStyleAndCell();
    return true;
  }
  int created = 0;
  std::vector<double> scales;
  std::vector<int> fontSizes;
  std::vector<std::uint32_t> colors;
};

// UNBALANCED: pushes "push" group cells (and no placement) in Begin; End pops a
// placement and "pop" cells, as a broken creator might.
class CUnbalancedElement : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler&, const IConstNamedAttributes&) override { return true; }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    int push = 0;
    Core::ParseInt(a.GetAttribute("push") ? a.GetAttribute("push") : "0", push, 10);
    // Each round opens a scope of its own for its cell, so "push" of 2 leaves two levels for
    // PopStyleAndCell to take off.
    for (int i = 0; i < push; ++i) {
      handler.OpenElementScope(a, false);
      handler.RegisterLayoutCell(new Layout::CGroupLayoutCell(-1, -1, 0, 0, 0, Layout::kLayoutVertical), a);
    }
    // One entry for each Begin, so nested elements keep their own "pop" values. With "push" 1 and
    // "pop" 3, End takes off two levels more than Begin put on.
    m_pops.push_back(0);
    Core::ParseInt(a.GetAttribute("pop") ? a.GetAttribute("pop") : "0", m_pops.back(), 10);
    // With no cells pushed, Begin reports failure, although its "pop" entry stays on the stack.
    return push > 0;
  }
  bool End(CSkinUIElementsHandler& handler) override {
    const int pops = m_pops.empty() ? 0 : m_pops.back();
    // Taken off before the handler is called, so the entry is gone whatever the pops below do.
    if (!m_pops.empty()) m_pops.pop_back();
    handler.PopPlacement();
    for (int i = 0; i < pops; ++i) handler.PopStyleAndCell();
    return true;
  }

 private:
  std::vector<int> m_pops;
};

// TEST_CELL: a vertical group cell ("row" = "true": horizontal) with the element's layout options.
class CCellElement : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler&, const IConstNamedAttributes&) override { return true; }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    handler.OpenElementScope(a, false);
    auto* cell = new Layout::CGroupLayoutCell(
        -1, -1, 0, 0, 0,
        SkinUI::IsTrue(a.GetAttribute("row")) ? Layout::kLayoutHorizontal : Layout::kLayoutVertical);
    cell->SetFitToContent(true);
    // No placement is made here, which is why End pops the style and cell alone.
    return handler.RegisterLayoutCell(cell, a);
  }
  bool End(CSkinUIElementsHandler& handler) override {
    handler.PopStyleAndCell();
    return true;
  }
};

// POST_OPEN: queues a post-open command that records "name" and answers "result";
// LINK: queues a link command with the result "result".
class CCommandElement : public ISkinCustomElement {
 public:
  explicit CCommandElement(bool link) : m_link(link) {}
  bool PreParse(CSkinUIElementsHandler&, const IConstNamedAttributes&) override { return true; }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    const std::string name = a.GetAttribute("name") ? a.GetAttribute("name") : "";
    // Only a value that IsFalse accepts makes the command fail; any other text counts as success.
    const bool result = !SkinUI::IsFalse(a.GetAttribute("result"));
    // The command keeps a reference to ran, so this element must outlive the commands it queues.
    auto* command = new CRecorder(ran, name, result);
    if (m_link) {
      handler.GetModelFactory().AddLinkCommand(command);
    } else {
      handler.AddPostOpenCommand(command);
    }
    return true;
  }
  // Begin opens no scope and places nothing, so there is nothing to pop.
  bool End(CSkinUIElementsHandler&) override { return true; }
  // Names in the order the commands ran, which need not be the order in which their elements were
  // parsed.
  std::vector<std::string> ran;

 private:
  class CRecorder : public Core::TIReturnCommand<bool> {
   public:
    CRecorder(std::vector<std::string>& ran, std::string name, bool result)
        : m_ran(ran), m_name(std::move(name)), m_result(result) {}
    bool Execute() override {
      // Recorded before the result is returned, so a command that answers false still shows up in
      // ran.
      m_ran.push_back(m_name);
      return m_result;
    }

   private:
    std::vector<std::string>& m_ran;
    std::string m_name;
    bool m_result;
  };
  bool m_link;
};

}  // namespace SkinUITest
