// A host's state that names a user skin whose scripts never end: their budgets stop them, the
// skin loads without their results and says so in its warning box, the view attaches and the
// host's window keeps answering; a new view after the first was released opens the same way.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>

#include "tests/adapters/X11User.h"

using namespace VST3BundleTesting;

namespace {

// A build-time script, a model script's global and a model script run as an action, none of
// which ends by itself, over a plain backdrop.
constexpr char kEndlessSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<SKIN width="300" height="100">
  <VARIABLE id="never" script="while (true) {} return &quot;&quot;;"/>
  <MODEL>
    <SCRIPT script="int forever() { while (true) {} return 0; } int stuck = forever();"/>
    <SCRIPT script="string grow() { string s = &quot;x&quot;; while (true) s += s; return s; } string big = grow();"/>
  </MODEL>
  <LAYER_STACK>
    <svg width="300" height="100" viewBox="0 0 300 100"><rect x="0" y="0" width="300" height="100" fill="#304020"/></svg>
  </LAYER_STACK>
</SKIN>
)";

// The files a skin's scripts may hold open, and what they may make the process grow by: the 256 MB
// of dictionary keys that a skin's global holds, with what the allocator keeps of the strings that
// made them (more under a sanitizer, which holds freed blocks back), well below the process's limit
// of script memory. ThreadSanitizer's shadow of that memory is resident too, about twice its size.
constexpr int kHeldFiles = 32;
#if defined(__SANITIZE_THREAD__)
constexpr long kResidentGrowthKb = 3 * 1024 * 1024;
#else
constexpr long kResidentGrowthKb = 1024 * 1024;
#endif

class VST3HostileSkinX11Test : public VST3BundleTest {
 protected:
  static void SetUpTestSuite() {
    VST3BundleTest::SetUpTestSuite();
    std::filesystem::create_directories(SkinsFolder());
    std::ofstream(SkinsFolder() + "/endless.xml") << kEndlessSkin;
  }
  static std::string SkinsFolder() { return s_home + "/Documents/Qoravel/SOLVARA VOCODER LITO 4/Skins"; }
  // The plug-in's state with a user skin of the Skins folder chosen.
  static void ChooseUserSkin(CPlugin& plugin, const std::string& file) {
    std::vector<char> chunk;
    ASSERT_EQ(plugin.GetState(chunk), kResultOk);
    std::string state(chunk.data() + 4);
    const std::string from = "<GUI version=\"1\" useDefault=\"1\"";
    const std::size_t at = state.find(from);
    ASSERT_NE(at, std::string::npos) << state;
    state.replace(at, from.size(),
                  "<GUI version=\"1\" useDefault=\"0\" skinFile=\"%USER_SKINS_PATH%/" + file + "\"");
    const auto size = std::uint32_t(state.size() + 1);
    std::vector<char> bytes = {char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    bytes.insert(bytes.end(), state.begin(), state.end());
    bytes.push_back(0);
    ASSERT_EQ(plugin.SetState(bytes), kResultOk);
  }
};

// The user closes each box that opens while the host waits in getSize with Return, until the
// call is back; the titles of what opened, in order.
std::vector<std::string> AnswerBoxes(X11Testing::CUser& user, const std::atomic<bool>& back) {
  std::vector<std::string> titles;
  while (!back.load() && titles.size() < 4) {
    const Window box = user.NextMapped(false, 200);
    if (!box) continue;
    // Focused once it is whole, its title set.
    const bool focused = user.Focused(box);
    titles.push_back(user.Title(box));
    if (!focused) break;
    if (std::system("xdotool key Return") != 0) break;
    user.Unmapped(box);
  }
  return titles;
}

TEST_F(VST3HostileSkinX11Test, AUserSkinWhoseScriptsNeverEndLoadsWithoutTheirResults) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
  ASSERT_NO_FATAL_FAILURE(ChooseUserSkin(*plugin, "endless.xml"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first view" : "a new view after the first was released");
    X11Testing::CUser user;
    std::atomic<bool> back{false};
    std::vector<std::string> titles;
    std::thread player([&] { titles = AnswerBoxes(user, back); });
    IPlugView* view = plugin->Controller()->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    auto* frame = new VST3TestHost::CPlugFrame();
    ViewRect size;
    // Before the budgets, the skin's load never returned from here.
    const tresult sized = view->getSize(&size);
    back.store(true);
    player.join();
    ASSERT_EQ(sized, kResultOk);
    // The skin's own report (one for each of its two passes), and no fallback: no error box,
    // no file dialog. The new view reuses the loaded skin.
    if (round == 0) {
      EXPECT_EQ(titles, std::vector<std::string>(2, "WEXML Warning"));
    } else {
      EXPECT_TRUE(titles.empty());
    }
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    const int w = size.getWidth(), h = size.getHeight();
    EXPECT_EQ(w, 300) << "the user skin's size";
    EXPECT_EQ(h, 100);
    CHostWindow host(w, h);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    const auto drawn = [&] {
      const std::vector<std::uint32_t> pixels = host.Pixels(w, h);
      return !pixels.empty() && (pixels[std::size_t(w * (h - 2) + 2)] & 0xFFFFFF) == 0x304020;
    };
    EXPECT_TRUE(frame->PollUntil(drawn)) << "the user skin is drawn in the host's window";
    // The window goes on answering: more rounds of its loop are served and it stays drawn.
    int served = 0;
    EXPECT_TRUE(frame->PollUntil([&] { return ++served >= 20; }));
    EXPECT_TRUE(drawn());
    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view->release();
    frame->release();
  }
}

// Hostile user skins, each stopped inside the host's getSize by the budget it exhausts, which is a
// count: the skin opens without what its scripts were refused, the message it writes to its report
// (the text its warning box would show) names the budget, and afterwards the host's own file call,
// its own allocation and its window's round trips still work.
struct SHostileSkin {
  const char* name;
  const char* content;  // inside SKIN, before the backdrop
  const char* budget;
  const char* message;  // a line of the skin's report starts with this
};

const SHostileSkin kHostileSkins[] = {
    // (A global object that fills itself: the library makes plain globals before objects.)
    {"descriptors",
     R"(<MODEL><SCRIPT script="class Holder { array&lt;file@&gt; held;
  Holder() { for (int i = 0; i &lt; 30000; ++i) { file f; if (f.open(&quot;descriptors.xml&quot;, &quot;r&quot;) &lt; 0) break;
    held.insertLast(f); } } }
Holder holder;"/></MODEL>)",
     "the files a skin's scripts hold open", "file.open: refused: this skin's scripts hold 32 files open"},
    {"memory",
     R"(<MODEL><SCRIPT script="class Grower { dictionary d;
  Grower() { string k; k.resize(16384); for (int i = 0; ; ++i) d.set(k + i, 0); } }
Grower grower;"/></MODEL>)",
     "a run's script memory, dictionary keys counted",
     "Script stopped: more than 256 MB of script memory in one run"},
    {"work",
     R"(<VARIABLE id="v" script="array&lt;int&gt; g; for (int i = 0; i &lt; 900000; ++i) g.insertLast(i); return &quot;&quot;;"/>)",
     "a run's statements with the work they do", "Script stopped: more work than 1000000 statements"},
};

// The process's descriptors open on the file.
std::size_t DescriptorsOn(const std::string& file) {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code unread;
    if (std::filesystem::read_symlink(entry.path(), unread) == file) ++count;
  }
  return count;
}

// The process's resident kilobytes.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::string ReadReport(const std::string& home, const std::string& name) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(home, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename() != name) continue;
    std::ifstream file(it->path());
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return {};
}

TEST_F(VST3HostileSkinX11Test, EachHostileSkinStopsAtItsCountedBudgetAndTheHostKeepsWorking) {
  for (const SHostileSkin& hostile : kHostileSkins) {
    SCOPED_TRACE(std::string(hostile.name) + ", stopped by " + hostile.budget);
    const std::string file = std::string(hostile.name) + ".xml";
    const std::string report = std::string("hostile-") + hostile.name + ".txt";
    std::ofstream(SkinsFolder() + "/" + file)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SKIN width=\"300\" height=\"100\" "
           "show_messages=\"false\" "
        << "log_file_path=\"" << report << "\">" << hostile.content
        << R"(<LAYER_STACK><svg width="300" height="100" viewBox="0 0 300 100"><rect x="0" y="0" width="300"
           height="100" fill="#304020"/></svg></LAYER_STACK></SKIN>)";
    const std::string skin = std::filesystem::canonical(SkinsFolder() + "/" + file).string();
    const long resident = ResidentKb();
    {
      auto plugin = NewPlugin();
      ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
      ASSERT_NO_FATAL_FAILURE(ChooseUserSkin(*plugin, file));
      IPlugView* view = plugin->Controller()->createView(ViewType::kEditor);
      ASSERT_NE(view, nullptr);
      auto* frame = new VST3TestHost::CPlugFrame();
      ViewRect size;
      // A skin that failed would show its error box here, or the fallback's: the user closes what
      // opens. The pre-parse reports before the skin's own settings are read, so a stop in it shows
      // in a warning box.
      X11Testing::CUser user;
      std::atomic<bool> back{false};
      std::vector<std::string> titles;
      std::thread player([&] { titles = AnswerBoxes(user, back); });
      const tresult sized = view->getSize(&size);
      back.store(true);
      player.join();
      ASSERT_EQ(sized, kResultOk);
      for (const std::string& title : titles) EXPECT_EQ(title, "WEXML Warning");
      EXPECT_EQ(size.getWidth(), 300) << "the user skin opened, not a fallback";
      const std::string text = ReadReport(s_home, report);
      EXPECT_NE(text.find(hostile.message), std::string::npos) << text;

      // The host's own file call, and its own allocation, while the skin lives.
      const int own = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
      EXPECT_GE(own, 0) << "the host's file call";
      if (own >= 0) ::close(own);
      EXPECT_LE(DescriptorsOn(skin), std::size_t(kHeldFiles));
      EXPECT_LT(ResidentKb() - resident, kResidentGrowthKb);
      std::vector<char> block(std::size_t{64} << 20, 1);
      EXPECT_EQ(block.back(), 1) << "the host's allocation";

      // The window's round trips.
      ASSERT_EQ(view->setFrame(frame), kResultOk);
      CHostWindow host(300, 100);
      ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
      const auto drawn = [&] {
        const std::vector<std::uint32_t> pixels = host.Pixels(300, 100);
        return !pixels.empty() && (pixels[std::size_t(300 * 98 + 2)] & 0xFFFFFF) == 0x304020;
      };
      EXPECT_TRUE(frame->PollUntil(drawn)) << "the user skin is drawn in the host's window";
      int served = 0;
      EXPECT_TRUE(frame->PollUntil([&] { return ++served >= 20; }));
      ASSERT_EQ(view->removed(), kResultOk);
      view->setFrame(nullptr);
      view->release();
      frame->release();
    }
    // With the instance its skin's scripts went, and the files they held.
    EXPECT_EQ(DescriptorsOn(skin), 0u);
  }
}

}  // namespace
