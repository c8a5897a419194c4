// Cursors loaded from files through the resources manager, on a real X server.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui/graphics/cursors/SharedCursor.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/ResourcesManager.h"
#include "gui/windowing/SystemCursor.h"
#include "gui/windowing/x11/X11Display.h"

#include <X11/Xcursor/Xcursor.h>

namespace Wexel::GUI::Testing {
namespace {

namespace fs = std::filesystem;

// Loads cursor files through the resources manager and checks when they are read, shared, cached
// and freed. CountingResources counts the calls that reach the file loader, so a cursor served
// from the cache leaves the count unchanged. The fixture supplies a temporary directory, a writer
// for a sample file and a probe that asks the server whether a cursor id still exists. The tests
// own what GetCursor returns and compare three separate things: the cache's count, the holders,
// and the server's cursor.
class CountingResources : public CResourcesManager {
 public:
  int loads = 0;

 protected:
  unsigned long LoadCursorFile(const char* path) override {
    ++loads;
    return CResourcesManager::LoadCursorFile(path);
  }
};

class ResourcesX11 : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // The process id keeps test processes running at the same time out of each other's files.
    m_dir = fs::temp_directory_path() / ("cursor_files_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing, so the base class is
    // still torn down.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
    X11Test::TearDown();
  }
  // A 16 x 16 cursor in the X cursor file format, hot spot (3, 4).
  std::string WriteXcursorFile() {
    const std::string path = (m_dir / "arrow.xcur").string();
    XcursorImages* images = XcursorImagesCreate(1);
    XcursorImage* image = XcursorImageCreate(16, 16);
    image->size = 16;
    image->xhot = 3, image->yhot = 4;
    // Pixels are ARGB: indices 0, 3, 6 and so on are transparent, the others opaque black.
    for (int i = 0; i < 16 * 16; ++i) image->pixels[i] = (i % 3) ? 0xFF000000u : 0;
    images->images[0] = image;
    // A new image list counts zero images. The count decides what is saved and also what
    // XcursorImagesDestroy frees, so the image needs no destroy call of its own.
    images->nimage = 1;
    EXPECT_TRUE(XcursorFilenameSaveImages(path.c_str(), images));
    XcursorImagesDestroy(images);
    return path;
  }
  // Whether the server knows the cursor id (defining it on a window succeeds).
  bool CursorIsAlive(unsigned long cursor) {
    Display* d = CX11Display::Get().GetDisplay();
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    // The window is made before the trap is set, so within the trap only the cursor id can be at
    // fault. Defining a cursor returns no result of its own; a bad id shows up only as an error
    // from the server.
    CX11ErrorTrap trap(d);
    XDefineCursor(d, w, cursor);
    const bool failed = trap.HadError();
    XDestroyWindow(d, w);
    XSync(d, False);
    return !failed;
  }
  fs::path m_dir;
};

TEST_F(ResourcesX11, CursorFilesLoadOnceAndAreFreedAfterThePurgeAndTheLastHolder) {
  CountingResources resources;
  const std::string path = WriteXcursorFile();
  std::unique_ptr<Graphics::ICursor> first(resources.GetCursor(path.c_str()));
  ASSERT_TRUE(first);
  ASSERT_NE(first->GetHandle(), 0u);
  // Each call gives the caller an object of its own to delete, though both share one native
  // cursor.
  std::unique_ptr<Graphics::ICursor> second(resources.GetCursor(path.c_str()));
  EXPECT_EQ(second->GetHandle(), first->GetHandle());
  EXPECT_EQ(resources.loads, 1);
  EXPECT_TRUE(CursorIsAlive(first->GetHandle()));
  // The purge empties the cache; the holders keep the cursor until the last one goes.
  resources.Purge(false);
  EXPECT_EQ(resources.GetCachedCursorCount(), 0u);
  // Kept as a plain number, because the server has to be asked about it after both holders are
  // gone.
  const unsigned long id = first->GetHandle();
  first.reset();
  EXPECT_TRUE(CursorIsAlive(id));
  second.reset();
  EXPECT_FALSE(CursorIsAlive(id));
  std::unique_ptr<Graphics::ICursor> reloaded(resources.GetCursor(path.c_str()));
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(resources.loads, 2);
}

TEST_F(ResourcesX11, IconDirectoryCursorsLoadAndFailuresCacheNothing) {
  // A 2 x 2 cursor entry of 24 bits with its mask.
  std::vector<unsigned char> file = {0, 0, 2, 0, 1, 0, 2, 2, 0, 0, 1, 0, 1, 0, 64, 0, 0, 0, 22, 0, 0, 0};
  std::vector<unsigned char> dib(40, 0);
  dib[0] = 40, dib[4] = 2, dib[8] = 4, dib[12] = 1, dib[14] = 24;
  // Header, picture and mask: a row of 2 pixels at 3 bytes is 6, padded to 8, so two rows take 16;
  // the two mask rows are padded to 4 bytes each, which makes 8.
  dib.resize(40 + 16 + 8, 0);
  file.insert(file.end(), dib.begin(), dib.end());
  const std::string cur = (m_dir / "hand.cur").string();
  std::ofstream(cur, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

  CountingResources resources;
  std::unique_ptr<Graphics::ICursor> cursor(resources.GetCursor(cur.c_str()));
  ASSERT_TRUE(cursor);
  EXPECT_TRUE(CursorIsAlive(cursor->GetHandle()));

  const std::string missing = (m_dir / "missing.cur").string();
  EXPECT_FALSE(resources.GetCursor(missing.c_str()));
  EXPECT_FALSE(resources.GetCursor(""));
  EXPECT_FALSE(resources.GetCursor(nullptr));
  std::ofstream(missing) << "not a cursor";
  EXPECT_FALSE(resources.GetCursor(missing.c_str()));
  EXPECT_EQ(resources.GetCachedCursorCount(), 1u);
  // The path that failed before now holds a valid cursor. A remembered failure would still refuse
  // it.
  fs::copy_file(cur, missing, fs::copy_options::overwrite_existing);
  std::unique_ptr<Graphics::ICursor> late(resources.GetCursor(missing.c_str()));
  EXPECT_TRUE(late);
}

TEST_F(ResourcesX11, SkinProxiesShareTheProcessWideCursorsAndPurgeThem) {
  IResourcesManager& process = GetResourcesManager();
  EXPECT_EQ(&process, &GetResourcesManager());
  const std::string path = WriteXcursorFile();
  // The interface is cast to the concrete class to read the cache count. That cache lasts as long
  // as the process, so the exact counts below need it to be empty when the test starts.
  auto& concrete = dynamic_cast<CResourcesManager&>(process);
  {
    CResourcesManagerProxy skin(process);
    EXPECT_EQ(&skin.GetGraphicsProxy(), &skin.GetGraphicResourcesManager());
    std::unique_ptr<Graphics::ICursor> cursor(skin.GetCursor(path.c_str()));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(concrete.GetCachedCursorCount(), 1u);
    // The cache is emptied even though a holder still has the cursor; the next request has to fill
    // it again.
    skin.PurgeOverLimit();
    EXPECT_EQ(concrete.GetCachedCursorCount(), 0u);
    std::unique_ptr<Graphics::ICursor> again(skin.GetCursor(path.c_str()));
    EXPECT_EQ(concrete.GetCachedCursorCount(), 1u);
  }
  // The skin's end purged the process-wide cursors.
  EXPECT_EQ(concrete.GetCachedCursorCount(), 0u);
}

TEST_F(ResourcesX11, SystemCursorsByIndexShareTheTablesCursors) {
  // The valid indices run from 0 to 13; their neighbours -1 and 14 give null.
  for (int index = 0; index <= 13; ++index) {
    std::unique_ptr<Graphics::ICursor> cursor(CreateSystemCursor(index));
    ASSERT_TRUE(cursor) << index;
    EXPECT_EQ(cursor->GetHandle(), GetStandardCursor(index));
    // The clone must outlive the cursor it was made from, so the original is dropped before the
    // server is asked.
    std::unique_ptr<Graphics::ICursor> clone(cursor->Clone());
    cursor.reset();
    // Shared: no holder frees it.
    EXPECT_TRUE(CursorIsAlive(clone->GetHandle())) << index;
  }
  EXPECT_FALSE(CreateSystemCursor(14));
  EXPECT_FALSE(CreateSystemCursor(-1));
}

TEST_F(ResourcesX11, CursorFilesLoadThroughTheNativeFunctionToo) {
  EXPECT_EQ(LoadCursorFromFile(nullptr), 0u);
  EXPECT_EQ(LoadCursorFromFile((m_dir / "missing.xcur").c_str()), 0u);
  // The native function returns a bare id, with 0 for failure. No holder counts its use, so the
  // caller has to free it explicitly.
  const unsigned long cursor = LoadCursorFromFile(WriteXcursorFile().c_str());
  ASSERT_NE(cursor, 0u);
  EXPECT_TRUE(CursorIsAlive(cursor));
  FreeNativeCursor(reinterpret_cast<void*>(cursor));
  EXPECT_FALSE(CursorIsAlive(cursor));
}

}  // namespace
}  // namespace Wexel::GUI::Testing
