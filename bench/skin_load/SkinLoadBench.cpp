// Cost of a skin load through the skin UI factory, headless: pass 1 and pass 2 of a skin of
// 2,000 light widgets, each in its layout cell inside rows of 50, and the relayout of the
// whole tree after the root is resized; and pass 2 of a skin whose widgets publish five
// objects each; and a skin's file menu over 5,000 files in 200 folders, scanned and built;
// and the skin widget's load, open and full repaint of 2,000 pictures, texts and cells;
// and skins of parameter controls bound to their model: the open of 2,000 knobs, their
// repaint while a tenth of them move each frame, and the passes of 1,000 bound controls
// with 200 published values.
#include "testing/Bench.h"

#include <unistd.h>
#include <chrono>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/dialogs/SkinMenus.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "testing/LinkSupport.h"
#include "testing/SkinUIHostDoubles.h"
#include "widgets/controls/elements/ControlElements.h"

namespace {

using namespace SkinUITest;

// Runs what is posted at once: the benchmark has one thread.
class CInlineInvoker : public System::IThreadInvoker {
 public:
  // Both forms run the command before they return, so work posted as asynchronous has finished
  // when the poster goes on. The result is true whatever the command did.
  bool InvokeSync(Core::ICommand* command, bool owned) override { return Run(command, owned); }
  bool InvokeAsync(Core::ICommand* command, bool owned) override { return Run(command, owned); }
  // Holds without comparing thread ids only while the bench stays on one thread.
  bool IsCurrentThread() override { return true; }

 private:
  // With owned set, the invoker takes the command over and deletes it after the run; otherwise it
  // stays the caller's.
  static bool Run(Core::ICommand* command, bool owned) {
    command->Execute();
    if (owned) delete command;
    return true;
  }
};

// One outer cell holds a row cell for each 50 widgets, so 2,000 widgets give 40 rows. The tag
// names must match those LoadBench registers.
std::string SyntheticSkin(int widgets) {
  std::string skin = "<SKIN id=\"bench\">\n<MODEL><PARAM id=\"level\"/></MODEL>\n<TEST_CELL>\n";
  for (int i = 0; i < widgets; ++i) {
    // A row opens at 0, 50, 100 and closes after 49, 99 or the last widget, so the tags balance
    // for other counts too: 120 widgets make rows of 50, 50 and 20.
    if (i % 50 == 0) skin += "<TEST_CELL row=\"true\">\n";
    // Colours alternate between neighbours, and w0 alone refers to the model's parameter.
    skin += "<COLOR_WIDGET id=\"w" + std::to_string(i) + "\" width=\"12\" height=\"8\" color=\"#" +
            (i % 2 ? "ff0000" : "00ff00") + "\"" + (i == 0 ? " refers=\"level\"" : "") + "/>\n";
    if (i % 50 == 49 || i == widgets - 1) skin += "</TEST_CELL>\n";
  }
  return skin + "</TEST_CELL>\n</SKIN>\n";
}

// Counts the cell itself plus all cells below it; a cell that is no group is a leaf and counts 1.
// A null cell would also count 1, because the cast of null gives null, so LoadBench tests the root
// first.
int CountCells(Layout::ILayoutCell* cell) {
  auto* group = dynamic_cast<Layout::CGroupLayoutCell*>(cell);
  if (!group) return 1;
  int count = 1;
  auto children = group->CreateChildIterator();
  for (children->First(); !children->IsDone(); children->Next()) count += CountCells(children->Current());
  return count;
}

// The result keeps fractions of a millisecond, which the printed decimals rely on for short
// passes.
double MsSince(Bench::Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Bench::Clock::now() - start).count();
}

// Both benchmarks need the same loaded tree, so the three load rounds run in either case; the flag
// only picks whether the load figures are printed or the tree is resized and timed.
void LoadBench(bool relayout) {
  const int kWidgets = 2000;
  const std::string text = SyntheticSkin(kWidgets);
  CAllLog log;
  DataModelTest::CManualTimers timers;
  CInlineInvoker invoker;
  // Each object gets the addresses of ones declared before it. Locals are destroyed in reverse, so
  // the factory goes before the widget, parser, invoker and log it was given; keep this order.
  CTestSkinWidget widget(&timers, &invoker, &log);
  CSkinParser parser(&log);
  CSkinUIFactory factory(&log, &parser, &widget, nullptr, nullptr);
  CColorElement color;
  CCellElement cell;
  // Registered once, ahead of the rounds: the later rounds count on these entries still being
  // there after ResetState.
  factory.GetHandler().AddCustomElement("COLOR_WIDGET", &color);
  factory.GetHandler().AddCustomElement("TEST_CELL", &cell);
  // Start values above any real time, so the first round replaces them.
  double pass1 = 1e300, pass2 = 1e300;
  bool ok = true;
  for (int round = 0; round < 3; ++round) {
    // Clearing the round before stays outside the clock. The created counter also starts again, so
    // the printed widget count is that of one round and not the sum of three.
    widget.CloseSkin();
    factory.ResetState();
    color.created = 0;
    auto start = Bench::Clock::now();
    // The call stands left of the &&, so it still runs after an earlier failure, and a single
    // failure keeps ok false to the end.
    ok = factory.PreParseModelString(text.c_str()) && ok;
    pass1 = std::min(pass1, MsSince(start));
    // The clock starts again here, so pass 1 does not count towards pass 2. The best of each pass
    // may come from different rounds.
    start = Bench::Clock::now();
    ok = factory.ParseSkinString(text.c_str(), nullptr) && ok;
    pass2 = std::min(pass2, MsSince(start));
  }
  // Whatever does not start with "info" goes to stderr, which leaves stdout to the BENCH lines.
  // The log spans all three rounds, so one message can show up three times.
  for (const std::string& line : log.lines) {
    if (line.rfind("info", 0) != 0) std::fprintf(stderr, "%s\n", line.c_str());
  }
  // The tree of the last round, still open because a round closes only the one before it. Without
  // a root the cell count is 0 and the resize loop below does not run.
  Layout::ILayoutCell* root = factory.GetHandler().GetBaseState().layoutCell;
  const int cells = root ? CountCells(root) : 0;
  if (!relayout) {
    std::printf("BENCH name=skin_load_2000 pass1_ms=%.3f pass2_ms=%.3f cells=%d widgets=%d ok=%d\n", pass1,
                pass2, cells, color.created, ok ? 1 : 0);
    return;
  }
  const int kRounds = 20;
  auto start = Bench::Clock::now();
  // The size alternates between 800 x 600 and 1000 x 700, so no call asks for the size the call
  // before it set.
  for (int i = 0; i < kRounds && root; ++i) root->SetExplicitSize({800 + (i % 2) * 200, 600 + (i % 2) * 100});
  // This is the mean of the 20 resizes, where the load figures are the best of three.
  std::printf("BENCH name=skin_relayout_2000 relayout_ms=%.3f cells=%d\n", MsSince(start) / kRounds, cells);
}

// Rows of 50 in a column, built by the layout elements; every widget has an id and
// refers to five objects of its own, so pass 2 builds 10,000 exposed objects.
const char* const kExposedSuffixes[] = {".h_margin", ".visible", ".flex", ".opacity", ".mouse_down"};

// ROW and COLUMN are left to the factory's own elements here; ExposedBench registers only the
// widget tag.
std::string ExposedSkin(int widgets) {
  std::string skin = "<SKIN id=\"bench\">\n<COLUMN>\n";
  for (int i = 0; i < widgets; ++i) {
    const std::string id = "w" + std::to_string(i);
    if (i % 50 == 0) skin += "<ROW spacing=\"1\">\n";
    std::string refers;
    // For w7 the list reads w7.h_margin;w7.visible;w7.flex;w7.opacity;w7.mouse_down, with the
    // separator put before each name but the first.
    for (const char* suffix : kExposedSuffixes) refers += (refers.empty() ? "" : ";") + id + suffix;
    skin += "<COLOR_WIDGET id=\"" + id + "\" width=\"12\" height=\"8\" refers=\"" + refers + "\"/>\n";
    if (i % 50 == 49 || i == widgets - 1) skin += "</ROW>\n";
  }
  return skin + "</COLUMN>\n</SKIN>\n";
}

// Only pass 2 is timed; pass 1 runs in every round before the clock starts.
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
  // Looks each name up in the model left by the last round. All 2,000 widgets with five objects
  // give 10,000; ok speaks for the two parses alone, so read both figures.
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
  // The process id in the name keeps two runs at the same time out of each other's folders.
  const fs::path tree = fs::temp_directory_path() / ("wexel-file-menu-bench-" + std::to_string(::getpid()));
  for (int folder = 0; folder < 200; ++folder) {
    const fs::path dir = tree / ("kit" + std::to_string(folder));
    fs::create_directories(dir);
    // The names sample0.wav to sample24.wav repeat in every folder, so only the full path tells
    // two files apart. 200 folders of 25 make the 5,000 files.
    for (int file = 0; file < 25; ++file)
      std::ofstream(dir / ("sample" + std::to_string(file) + ".wav")) << "x";
  }
  // The string declared in the model is the one the menu names in file_path_string_id, so the two
  // ids have to stay equal.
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
    // Counts the entries of the first popup menu alone, and gives 0 when the load made none. It is
    // printed as folders, where 200 means one entry for each kit folder.
    items = popups.empty() ? 0 : static_cast<std::size_t>(popups.front()->GetMenu().GetItemCount());
  }
  // The last round's skin is still open here. It is closed and the factory reset before the files
  // its menu was built from are deleted.
  widget.CloseSkin();
  factory.ResetState();
  fs::remove_all(tree);
  std::printf("BENCH name=file_select_menu_5000 ms=%.3f folders=%zu ok=%d\n", best, items, ok ? 1 : 0);
}

}  // namespace

// Rows of 40: a file picture, a text drawn as inline svg and a coloured cell, in turn.
std::string WidgetSkin(int items, const std::string& picture) {
  std::string skin = "<SKIN width=\"1000\" height=\"700\" show_messages=\"false\">\n<COLUMN>\n";
  for (int i = 0; i < items; ++i) {
    if (i % 40 == 0) skin += "<ROW>\n";
    // 2,000 items give 667 pictures, 667 texts and 666 coloured cells. The pictures share one
    // file, while each text shows its own index, so no two texts are alike.
    switch (i % 3) {
      case 0:
        skin += "<IMAGE image=\"" + picture + "\"/>\n";
        break;
      case 1:
        skin +=
            "<svg width=\"24\" height=\"12\" viewBox=\"0 0 24 12\"><text x=\"0\" y=\"10\" "
            "font-size=\"10\">" +
            std::to_string(i) + "</text></svg>\n";
        break;
      default:
        skin += "<WIDGET width=\"24\" height=\"12\" background_color=\"#" +
                std::string(i % 2 ? "3050a0" : "a05030") + "\"/>\n";
    }
    if (i % 40 == 39 || i == items - 1) skin += "</ROW>\n";
  }
  return skin + "</COLUMN>\n</SKIN>\n";
}

// Runs two benchmarks in a row: the repaint draws the skin that the last open round leaves open,
// so it cannot run without the rounds before it.
void SkinWidgetBench() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("wexel-skin-open-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string picture = (folder / "dot.png").string();
  {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 12);
    cairo_t* context = cairo_create(image);
    cairo_set_source_rgba(context, 0.2, 0.8, 0.3, 0.9);
    // A dot of radius 5 in the middle of the 24 x 12 picture. The end angle 6.3 lies just past a
    // full turn, which closes the circle, and the alpha of 0.9 makes the picture need blending.
    cairo_arc(context, 12, 6, 5, 0, 6.3);
    cairo_fill(context);
    cairo_surface_write_to_png(image, picture.c_str());
    cairo_destroy(context);
    cairo_surface_destroy(image);
  }
  const std::string path = (folder / "bench.wexml").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadSkin opens it. A named stream would have to be closed first.
  std::ofstream(path) << WidgetSkin(2000, picture);
  constexpr int kRounds = 3;
  double load = 1e30, open = 1e30;
  bool ok = true;
  AppEngine::CGUISkinWidget widget;
  widget.SetShowMessages(false);
  for (int round = 0; round < kRounds; ++round) {
    // One widget serves all rounds, so each starts by closing the skin of the round before,
    // outside the clock.
    widget.CloseSkin();
    auto start = Bench::Clock::now();
    ok = widget.LoadSkin(path.c_str()) != nullptr && ok;
    load = std::min(load, MsSince(start));
    start = Bench::Clock::now();
    ok = widget.OpenSkin(path.c_str(), 1.0, true) && ok;
    open = std::min(open, MsSince(start));
  }
  std::printf("BENCH name=skin_open_2000 load_ms=%.3f open_ms=%.3f ok=%d\n", load, open, ok ? 1 : 0);

  // Every pixel of the open skin drawn again, into a back buffer of its size.
  cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 700);
  cairo_t* context = cairo_create(buffer);
  constexpr int kFrames = 30;
  const auto start = Bench::Clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    // Each frame gets a new draw surface over the same cairo context. Nothing in this loop clears
    // the buffer, so a frame is drawn over the one before.
    Graphics::CairoDrawSurface surface(context);
    widget.GetLightRoot()->GetGraphics()->Draw(surface);
  }
  // The flush comes before the clock is read, so drawing that cairo still holds back counts as
  // part of the frames.
  cairo_surface_flush(buffer);
  const double seconds = MsSince(start) / 1000.0;
  std::printf("BENCH name=skin_repaint_1000x700 fps=%.1f frames=%d\n", kFrames / seconds, kFrames);
  cairo_destroy(context);
  cairo_surface_destroy(buffer);
  widget.CloseSkin();
  fs::remove_all(folder);
}

namespace {

// Rows of 40 picture knobs, each bound to a parameter of its own.
std::string ControlsSkin(int controls, const std::string& strip) {
  // 40 knobs of 24 pixels take 960 of the 1,000 wide, and the 50 rows of 2,000 knobs take 1,200 of
  // the 1,300 high, spacing aside, so the whole set fits the skin.
  std::string skin = "<SKIN width=\"1000\" height=\"1300\" show_messages=\"false\">\n<MODEL>\n";
  for (int i = 0; i < controls; ++i) skin += "<PARAM id=\"p" + std::to_string(i) + "\"/>\n";
  skin += "</MODEL>\n<COLUMN>\n";
  for (int i = 0; i < controls; ++i) {
    if (i % 40 == 0) skin += "<ROW>\n";
    // images_count has to equal the number of frames WriteKnobStrip draws.
    skin += "<IMAGE_PARAM_KNOB param_id=\"p" + std::to_string(i) + "\" image=\"" + strip +
            "\" images_count=\"16\"/>\n";
    if (i % 40 == 39 || i == controls - 1) skin += "</ROW>\n";
  }
  return skin + "</COLUMN>\n</SKIN>\n";
}

// A knob strip: 16 frames of 24 x 24, the arc growing frame by frame.
void WriteKnobStrip(const std::string& path) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 24 * 16);
  cairo_t* context = cairo_create(image);
  cairo_set_source_rgb(context, 0.9, 0.6, 0.1);
  cairo_set_line_width(context, 3);
  for (int frame = 0; frame < 16; ++frame) {
    // Leaves no current point, so cairo_arc adds no line from an earlier one to the start of this
    // arc.
    cairo_new_sub_path(context);
    // Frame 0 spans 4.6 / 16, about 0.29 radians, and frame 15 the full 4.6. Radius 9 plus half
    // the line width is 10.5, under the 12 to the frame's edge, so no arc reaches into the next
    // frame.
    cairo_arc(context, 12, 12 + 24 * frame, 9, 2.4, 2.4 + 4.6 * (frame + 1) / 16.0);
    cairo_stroke(context);
  }
  cairo_surface_write_to_png(image, path.c_str());
  cairo_destroy(context);
  cairo_surface_destroy(image);
}

void ControlsOpenBench() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("wexel-controls-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string strip = (folder / "knob.png").string();
  WriteKnobStrip(strip);
  const int kControls = 2000;
  const std::string path = (folder / "controls.wexml").string();
  std::ofstream(path) << ControlsSkin(kControls, strip);
  AppEngine::CGUISkinWidget widget;
  widget.SetShowMessages(false);
  // Done before the first load, so the knob tags are known when the skin is parsed.
  DataModel::GUIWidgets::AddControlElements(widget.GetFactory().GetHandler());
  double open = 1e30;
  bool ok = true;
  for (int round = 0; round < 3; ++round) {
    widget.CloseSkin();
    // The load stays outside the clock here; only the open is timed.
    ok = widget.LoadSkin(path.c_str()) != nullptr && ok;
    const auto start = Bench::Clock::now();
    ok = widget.OpenSkin(path.c_str(), 1.0, true) && ok;
    open = std::min(open, MsSince(start));
  }
  std::printf("BENCH name=skin_controls_2000 open_ms=%.3f controls=%d ok=%d\n", open, kControls, ok ? 1 : 0);

  // A tenth of the knobs moves each frame; the whole skin is drawn into a back buffer.
  const AppEngine::IAppObjectsDictionary& objects = widget.GetSkinData().GetModel().GetObjectsDictionary();
  // Looked up once, ahead of the clock, so the search does not weigh on the frame rate. A missing
  // parameter is kept as null so that entry i still stands for p and its number. The pointers come
  // from the open skin's model, so they are used only before CloseSkin.
  std::vector<DataModel::ICaptureParam*> params;
  for (int i = 0; i < kControls; ++i)
    params.push_back(AppEngine::GetParamObjectById(objects, ("p" + std::to_string(i)).c_str(), false));
  cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 1300);
  cairo_t* context = cairo_create(buffer);
  constexpr int kFrames = 30;
  const auto start = Bench::Clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    // Frame 3 moves knobs 3, 13, 23 up to 1993, which is 200 of them, and the next frame moves
    // their neighbours. Over 30 frames each knob moves three times; knob 3 gets 3/15, 13/15 and
    // 7/15, a new value each time.
    for (int i = frame % 10; i < kControls; i += 10)
      if (params[i]) params[i]->SetValue((frame % 16) / 15.0);
    Graphics::CairoDrawSurface surface(context);
    widget.GetLightRoot()->GetGraphics()->Draw(surface);
  }
  cairo_surface_flush(buffer);
  const double seconds = MsSince(start) / 1000.0;
  std::printf("BENCH name=skin_controls_repaint_10pct fps=%.1f frames=%d moving=%d\n", kFrames / seconds,
              kFrames, kControls / 10);
  cairo_destroy(context);
  cairo_surface_destroy(buffer);
  // The skin is closed before the folder with its picture strip and text is removed.
  widget.CloseSkin();
  fs::remove_all(folder);
}

// 1,000 invisible knobs on 1,000 parameters; the first 200 publish their value, which a
// link carries to a parameter of its own.
std::string BoundSkin(int controls, int published, bool bound) {
  // The bound flag changes nothing but the param_id attribute. Parameters, knobs and links are the
  // same in both texts, so the difference in load time comes from the binding.
  std::string skin = "<SKIN id=\"bench\">\n<MODEL>\n";
  for (int i = 0; i < controls; ++i) skin += "<PARAM id=\"p" + std::to_string(i) + "\"/>\n";
  for (int i = 0; i < published; ++i) skin += "<PARAM id=\"sink" + std::to_string(i) + "\"/>\n";
  skin += "</MODEL>\n<COLUMN>\n";
  for (int i = 0; i < controls; ++i) {
    const std::string n = std::to_string(i);
    skin += "<INVISIBLE_PARAM_KNOB id=\"k" + n + "\" width=\"10\" height=\"10\"" +
            (bound ? " param_id=\"p" + n + "\"" : "") + "/>\n";
  }
  skin += "</COLUMN>\n";
  // After the controls: a link inside MODEL resolves when the model ends.
  for (int i = 0; i < published; ++i) {
    // Link 7 goes from k7.value to sink7, so published must not exceed the number of controls.
    const std::string n = std::to_string(i);
    skin += "<PARAM_LINK from=\"k" + n + ".value\" to=\"sink" + n + "\"/>\n";
  }
  return skin + "</SKIN>\n";
}

// Loads the unbound skin first and the bound one second, each with its own widget, parser and
// factory, so nothing from the first variant carries over into the second.
void BoundBench() {
  const int kControls = 1000, kPublished = 200;
  double pass1 = 1e300, pass2[2] = {1e300, 1e300};
  bool ok = true;
  for (int bound = 0; bound < 2; ++bound) {
    const std::string text = BoundSkin(kControls, kPublished, bound == 1);
    CAllLog log;
    DataModelTest::CManualTimers timers;
    CInlineInvoker invoker;
    CTestSkinWidget widget(&timers, &invoker, &log);
    CSkinParser parser(&log);
    CSkinUIFactory factory(&log, &parser, &widget, nullptr, nullptr);
    DataModel::GUIWidgets::AddControlElements(factory.GetHandler());
    for (int round = 0; round < 3; ++round) {
      widget.CloseSkin();
      factory.ResetState();
      auto start = Bench::Clock::now();
      ok = factory.PreParseModelString(text.c_str()) && ok;
      // The unbound text is pre-parsed as well, but only the bound one supplies the pass 1 figure.
      if (bound == 1) pass1 = std::min(pass1, MsSince(start));
      start = Bench::Clock::now();
      const bool parsed = factory.ParseSkinString(text.c_str(), nullptr);
      // Unbound knobs name no parameter: only the bound skin must load cleanly.
      if (bound == 1) ok = parsed && ok;
      // Entry 0 is the unbound skin and entry 1 the bound one. With 22 ms and 30 ms the printed
      // link_ms is 8; if noise makes the bound pass the faster one, it prints 0.
      pass2[bound] = std::min(pass2[bound], MsSince(start));
    }
    // Messages from the unbound skin are expected and stay unprinted.
    if (bound == 1) {
      for (const std::string& line : log.lines)
        if (line.rfind("info", 0) != 0) std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Closed inside the loop body, while the factory, parser and log of this variant still exist.
    widget.CloseSkin();
  }
  // The link step alone: what binding the controls adds to the same pass.
  std::printf("BENCH name=skin_bound_1000 pass1_ms=%.3f pass2_ms=%.3f link_ms=%.3f published=%d ok=%d\n",
              pass1, pass2[1], std::max(0.0, pass2[1] - pass2[0]), kPublished, ok ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  if (Bench::Selected("skin_load_2000")) LoadBench(false);
  // Repeats the three load rounds to get its tree, but prints only the relayout line.
  if (Bench::Selected("skin_relayout_2000")) LoadBench(true);
  if (Bench::Selected("skin_load_exposed_2000")) ExposedBench();
  if (Bench::Selected("file_select_menu_5000")) FileMenuBench();
  // Two names share one function, so asking for either prints both lines; the same goes for the
  // controls pair below.
  if (Bench::Selected("skin_open_2000") || Bench::Selected("skin_repaint_1000x700")) SkinWidgetBench();
  if (Bench::Selected("skin_controls_2000") || Bench::Selected("skin_controls_repaint_10pct"))
    ControlsOpenBench();
  if (Bench::Selected("skin_bound_1000")) BoundBench();
  return 0;
}
