// Closing a skin whose collection holds many items, through the skin widget an editor
// shows it in, headless: the time of the open and of the close at 1,500, 3,000 and 6,000
// items, and of a count change at run time from 0 to the full count and back.
#include "testing/Bench.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinWidget.h"

namespace {

using namespace Wexel;

std::string ItemsSkin(int items) {
  const std::string count = std::to_string(items);
  return "<SKIN show_messages=\"false\"><COLUMN><COLLECTION id=\"list\" exposed=\"true\" max_count=\"" +
         count + "\" count=\"" + count +
         "\"><ROW><TEXT text=\"$item_id$\" width=\"40\" height=\"10\"/></ROW></COLLECTION></COLUMN></SKIN>\n";
}

double MsSince(Bench::Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Bench::Clock::now() - start).count();
}

void CloseBench(int items) {
  namespace fs = std::filesystem;
  const fs::path path =
      fs::temp_directory_path() / ("wexel-skin-close-" + std::to_string(::getpid()) + ".wexml");
  std::ofstream(path) << ItemsSkin(items);
  AppEngine::CGUISkinWidget widget;
  widget.SetShowMessages(false);
  auto start = Bench::Clock::now();
  bool ok = widget.LoadSkin(path.c_str()) != nullptr;
  ok = widget.OpenSkin(path.c_str(), 1.0, true) && ok;
  const double open = MsSince(start);
  // The count at run time, through the exposed parameter a control would move.
  DataModel::ICaptureParam* count = AppEngine::GetParamObjectById(
      widget.GetSkinData().GetModel().GetObjectsDictionary(), "list.count", false);
  double shrink = -1, grow = -1;
  if (count) {
    start = Bench::Clock::now();
    count->SetValue(0.0);
    shrink = MsSince(start);
    start = Bench::Clock::now();
    count->SetValue(items);
    grow = MsSince(start);
  }
  start = Bench::Clock::now();
  widget.CloseSkin();
  const double close = MsSince(start);
  fs::remove(path);
  std::printf(
      "BENCH name=skin_close_%d open_ms=%.1f count_to_0_ms=%.1f count_to_%d_ms=%.1f close_ms=%.1f ok=%d\n",
      items, open, shrink, items, grow, close, ok && count ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  for (int items : {1500, 3000, 6000}) {
    if (Bench::Selected("skin_close_" + std::to_string(items))) CloseBench(items);
  }
  return 0;
}
