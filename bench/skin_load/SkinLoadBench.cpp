// Cost of a skin load through the skin UI factory, headless: pass 1 and pass 2 of a skin of
// 2,000 light widgets, each in its layout cell inside rows of 50, and the relayout of the
// whole tree after the root is resized; and pass 2 of a skin whose widgets publish five
// objects each; and a skin's file menu over 5,000 files in 200 folders, scanned and built.
#include "testing/Bench.h"

#include <unistd.h>
#include <chrono>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>

#include "appengine/skinui/SkinMenus.h"
#include "tests/appengine/skinui/SkinUIHostDoubles.h"
#include "tests/datamodel/LinkSupport.h"

namespace {

using namespace SkinUITest;

// Runs what is posted at once: the benchmark has one thread.
class CInlineInvoker : public System::IThreadInvoker {
 public:
  bool InvokeSync(Core::ICommand* command, bool owned) override { return Run(command, owned); }
  bool InvokeAsync(Core::ICommand* command, bool owned) override { return Run(command, owned); }
  bool IsCurrentThread() override { return true; }

 private:
  static bool Run(Core::ICommand* command, bool owned) {
    command->Execute();
    if (owned) delete command;
    return true;
  }
};

std::string SyntheticSkin(int widgets) {
  std::string skin = "<SKIN id=\"bench\">\n<MODEL><PARAM id=\"level\"/></MODEL>\n<TEST_CELL>\n";
  for (int i = 0; i < widgets; ++i) {
    if (i % 50 == 0) skin += "<TEST_CELL row=\"true\">\n";
    skin += "<COLOR_WIDGET id=\"w" + std::to_string(i) + "\" width=\"12\" height=\"8\" color=\"#" +
            (i % 2 ? "ff0000" : "00ff00") + "\"" + (i == 0 ? " refers=\"level\"" : "") + "/>\n";
    if (i % 50 == 49 || i == widgets - 1) skin += "</TEST_CELL>\n";
  }
  return skin + "</TEST_CELL>\n</SKIN>\n";
}

int CountCells(Layout::ILayoutCell* cell) {
  auto* group = dynamic_cast<Layout::CGroupLayoutCell*>(cell);
  if (!group) return 1;
  int count = 1;
  auto children = group->CreateChildIterator();
  for (children->First(); !children->IsDone(); children->Next()) count += CountCells(children->Current());
  return count;
}

double MsSince(Bench::Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Bench::Clock::now() - start).count();
}

void LoadBench(bool relayout) {
  const int kWidgets = 2000;
  const std::string text = SyntheticSkin(kWidgets);
  CAllLog log;
  DataModelTest::CManualTimers timers;
  CInlineInvoker invoker;
  CTestSkinWidget widget(&timers, &invoker, &log);
  CSkinParser parser(&log);
  CSkinUIFactory factory(&log, &parser, &widget, nullptr, nullptr);
  CColorElement color;
  CCellElement cell;
  factory.GetHandler().AddCustomElement("COLOR_WIDGET", &color);
  factory.GetHandler().AddCustomElement("TEST_CELL", &cell);
  double pass1 = 1e300, pass2 = 1e300;
  bool ok = true;
  for (int round = 0; round < 3; ++round) {
    widget.CloseSkin();
    factory.ResetState();
    color.created = 0;
    auto start = Bench::Clock::now();
    ok = factory.PreParseModelString(text.c_str()) && ok;
    pass1 = std::min(pass1, MsSince(start));
    start = Bench::Clock::now();
    ok = factory.ParseSkinString(text.c_str(), nullptr) && ok;
    pass2 = std::min(pass2, MsSince(start));
  }
  for (const std::string& line : log.lines) {
    if (line.rfind("info", 0) != 0) std::fprintf(stderr, "%s\n", line.c_str());
  }
  Layout::ILayoutCell* root = factory.GetHandler().GetBaseState().layoutCell;
  const int cells = root ? CountCells(root) : 0;
  if (!relayout) {
    std::printf("BENCH name=skin_load_2000 pass1_ms=%.3f pass2_ms=%.3f cells=%d widgets=%d ok=%d\n", pass1,
                pass2, cells, color.created, ok ? 1 : 0);
    return;
  }
  const int kRounds = 20;
  auto start = Bench::Clock::now();
  for (int i = 0; i < kRounds && root; ++i) root->SetExplicitSize({800 + (i % 2) * 200, 600 + (i % 2) * 100});
  std::printf("BENCH name=skin_relayout_2000 relayout_ms=%.3f cells=%d\n", MsSince(start) / kRounds, cells);
}

// Rows of 50 in a column, built by the layout elements; every widget has an id and
// refers to five objects of its own, so pass 2 builds 10,000 exposed objects.
const char* const kExposedSuffixes[] = {".h_margin", ".visible", ".flex", ".opacity", ".mouse_down"};

std::string ExposedSkin(int widgets) {
  std::string skin = "<SKIN id=\"bench\">\n<COLUMN>\n";
  for (int i = 0; i < widgets; ++i) {
    const std::string id = "w" + std::to_string(i);
    if (i % 50 == 0) skin += "<ROW spacing=\"1\">\n";
    std::string refers;
    for (const char* suffix : kExposedSuffixes) refers += (refers.empty() ? "" : ";") + id + suffix;
    skin += "<COLOR_WIDGET id=\"" + id + "\" width=\"12\" height=\"8\" refers=\"" + refers + "\"/>\n";
    if (i % 50 == 49 || i == widgets - 1) skin += "</ROW>\n";
  }
  return skin + "</COLUMN>\n</SKIN>\n";
}

void ExposedBench() {
  const int kWidgets = 2000;
  const std::string text = ExposedSkin(kWidgets);
  CAllLog log;
  DataModelTest::CManualTimers timers;
  CInlineInvoker invoker;
  CTestSkinWidget widget(&timers, &invoker, &log);
  CSkinParser parser(&log);
  CSkinUIFactory factory(&log, &parser, &widget, nullptr, nullptr);
  CColorElement color;
  factory.GetHandler().AddCustomElement("COLOR_WIDGET", &color);
  double pass2 = 1e300;
  bool ok = true;
  for (int round = 0; round < 3; ++round) {
    widget.CloseSkin();
    factory.ResetState();
    ok = factory.PreParseModelString(text.c_str()) && ok;
    const auto start = Bench::Clock::now();
    ok = factory.ParseSkinString(text.c_str(), nullptr) && ok;
    pass2 = std::min(pass2, MsSince(start));
  }
  for (const std::string& line : log.lines) {
    if (line.rfind("info", 0) != 0) std::fprintf(stderr, "%s\n", line.c_str());
  }
  int objects = 0;
  for (int i = 0; i < kWidgets; ++i) {
    for (const char* suffix : kExposedSuffixes) {
      const std::string name = "w" + std::to_string(i) + suffix;
      if (widget.skin.Model().GetObjectsDictionary().GetObject(name.c_str())) ++objects;
    }
  }
  std::printf("BENCH name=skin_load_exposed_2000 pass2_ms=%.3f objects=%d ok=%d\n", pass2, objects,
              ok ? 1 : 0);
}

// 200 folders of 25 files each under a temporary folder, then a skin whose
// FILE_SELECT_MENU lists them: the load's pass 2 scans the tree and builds the menu.
void FileMenuBench() {
  namespace fs = std::filesystem;
  const fs::path tree = fs::temp_directory_path() / ("wexel-file-menu-bench-" + std::to_string(::getpid()));
  for (int folder = 0; folder < 200; ++folder) {
    const fs::path dir = tree / ("kit" + std::to_string(folder));
    fs::create_directories(dir);
    for (int file = 0; file < 25; ++file)
      std::ofstream(dir / ("sample" + std::to_string(file) + ".wav")) << "x";
  }
  const std::string text =
      "<SKIN id=\"bench\">\n<MODEL><STRING id=\"file\"/></MODEL>\n<FILE_SELECT_MENU id=\"files\" "
      "directories=\"" +
      tree.string() + "\" file_types=\"*.wav\" file_path_string_id=\"file\"/>\n</SKIN>\n";
  CAllLog log;
  DataModelTest::CManualTimers timers;
  CInlineInvoker invoker;
  CTestSkinWidget widget(&timers, &invoker, &log);
  CSkinParser parser(&log);
  CSkinUIFactory factory(&log, &parser, &widget, nullptr, nullptr);
  double best = 1e300;
  bool ok = true;
  std::size_t items = 0;
  for (int round = 0; round < 3; ++round) {
    widget.CloseSkin();
    factory.ResetState();
    ok = factory.PreParseModelString(text.c_str()) && ok;
    const auto start = Bench::Clock::now();
    ok = factory.ParseSkinString(text.c_str(), nullptr) && ok;
    best = std::min(best, MsSince(start));
    const auto& popups = factory.GetHandler().GetPopupMenus();
    items = popups.empty() ? 0 : static_cast<std::size_t>(popups.front()->GetMenu().GetItemCount());
  }
  widget.CloseSkin();
  factory.ResetState();
  fs::remove_all(tree);
  std::printf("BENCH name=file_select_menu_5000 ms=%.3f folders=%zu ok=%d\n", best, items, ok ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  if (Bench::Selected("skin_load_2000")) LoadBench(false);
  if (Bench::Selected("skin_relayout_2000")) LoadBench(true);
  if (Bench::Selected("skin_load_exposed_2000")) ExposedBench();
  if (Bench::Selected("file_select_menu_5000")) FileMenuBench();
  return 0;
}
