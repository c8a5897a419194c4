// Two copies of a module built on the windowing library in one process.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/x11/X11Display.h"

namespace Wexel::GUI::Testing {
namespace {

// Loads two file copies of one plugin library into the process and checks that they stay apart
// from each other and from the test's own copy of the windowing code. A LoadedCopy owns one dlopen
// handle and three entry points resolved from it, so the handle has to be checked before an entry
// point is called: after a failed load all three are null. The test compares class names and
// display connections, then opens a window in one copy and watches it from the fixture's
// connection while that copy is unloaded.
struct LoadedCopy {
  // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call; RTLD_LOCAL
  // keeps this copy's symbols from resolving references in the copy loaded next.
  explicit LoadedCopy(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle == nullptr) return;
    className = reinterpret_cast<void (*)(char*, int)>(dlsym(handle, "WindowingPluginClassName"));
    display = reinterpret_cast<const void* (*)()>(dlsym(handle, "WindowingPluginDisplay"));
    openWindow = reinterpret_cast<unsigned long (*)()>(dlsym(handle, "WindowingPluginOpenWindow"));
  }
  ~LoadedCopy() { Unload(); }
  // Clearing the handle lets the destructor follow a call made by hand without a second dlclose.
  // The three function pointers keep their old addresses and must not be called afterwards.
  void Unload() {
    if (handle != nullptr) dlclose(handle);
    handle = nullptr;
  }
  std::string ClassName() const {
    char buffer[256];
    className(buffer, sizeof buffer);
    return buffer;
  }
  void* handle;
  void (*className)(char*, int) = nullptr;
  const void* (*display)() = nullptr;
  unsigned long (*openWindow)() = nullptr;
};

// The attribute query waits for the server's reply, so the error for a window that is gone has
// arrived before the trap is read. Without the trap, Xlib's default handler would end the process.
bool WindowExists(Display* d, unsigned long window) {
  CX11ErrorTrap trap(d);
  XWindowAttributes attributes;
  const Status status = XGetWindowAttributes(d, window, &attributes);
  return !trap.HadError() && status != 0;
}

using ModuleX11 = X11Test;

TEST_F(ModuleX11, EachCopyHasItsOwnClassNamesAndConnectionAndReleasesItsWindows) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("windowing_plugin_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path first = dir / "First.so", second = dir / "Second.so";
  // dlopen hands back the module already loaded when it is given the same file again, so two
  // separate files are needed to get two sets of static data.
  fs::copy_file(WINDOWING_TEST_PLUGIN, first, fs::copy_options::overwrite_existing);
  fs::copy_file(WINDOWING_TEST_PLUGIN, second, fs::copy_options::overwrite_existing);
  {
    LoadedCopy a(first.string()), b(second.string());
    ASSERT_NE(a.handle, nullptr) << dlerror();
    ASSERT_NE(b.handle, nullptr) << dlerror();
    EXPECT_NE(a.ClassName(), b.ClassName());
    EXPECT_NE(a.ClassName(), FormatModuleName("_Wexel_GUI_FrameWindowClass_"));
    ASSERT_NE(a.display(), nullptr);
    EXPECT_NE(a.display(), b.display());
    EXPECT_NE(a.display(), CX11Display::Get().GetDisplay());

    const unsigned long window = a.openWindow();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WindowExists(user, window));
    // Unloading the copy closes its connection, which takes its windows along.
    a.Unload();
    EXPECT_FALSE(WindowExists(user, window));
    EXPECT_NE(b.display(), nullptr);
  }
  // The inner scope has ended, so both copies are unloaded before their files go.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
