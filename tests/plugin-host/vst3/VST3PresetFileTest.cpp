/*
 * Checks that CVST3PresetFile and the SDK's Vst::PresetFile read each other's .vstpreset files,
 * and that damaged, misaddressed, foreign or special files are refused. The fixture creates two
 * instances of the product from one bundle, so a preset saved from the first can be loaded into
 * the second and their component states compared byte by byte. Preset files go into a temporary
 * folder that lasts for one test. The last test points HOME at that folder to see which directory
 * GetFilePath chooses.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin-host/vst3/VST3PluginAdapter.h"
#include "plugin-host/vst3/VST3PresetFile.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"
#include "testing/SpecialFiles.h"

using namespace Wexel::Audio::VST3Host;
using namespace Steinberg;
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace vST3PresetFileTest {

namespace fs = std::filesystem;

namespace {

const FUID kProductClass(0xC2A16E1D, 0x984C404B, 0xA03AC12B, 0xBB1C4C87);

// The new stream starts with one reference, owned here. Its buffer goes with it, so the bytes are
// copied out before the release.
std::vector<char> ComponentState(Vst::IComponent* component) {
  auto* stream = new MemoryStream;
  component->getState(stream);
  std::vector<char> bytes(stream->getData(), stream->getData() + stream->getSize());
  stream->release();
  return bytes;
}

// The process id in the folder's name keeps test processes running at the same time from deleting
// each other's files.
struct VST3PresetFileTest : ::testing::Test {
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vst3preset-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    first = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, kProductClass);
    second = CVST3PluginAdapter::Create(VST3_PRODUCT_BUNDLE, kProductClass);
    // A fatal failure in SetUp skips the test body, so the tests use both pointers without
    // checking them again.
    ASSERT_TRUE(first && second);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
  std::unique_ptr<CVST3PluginAdapter> first, second;
};

}  // namespace

TEST_F(VST3PresetFileTest, OurFilesAreTheFormatsFilesBothWays) {
  const std::string ours = (folder / "ours.vstpreset").string();
  CVST3PresetFile saver(kProductClass, first->Component(), first->Controller());
  ASSERT_TRUE(saver.SaveFile(ours.c_str()));
  EXPECT_FALSE(fs::exists(ours + ".part"));
  // Read by the format's own reader into another instance.
  IBStream* stream = Vst::FileStream::open(ours.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(Vst::PresetFile::loadPreset(stream, kProductClass, second->Component(), second->Controller()));
  stream->release();
  EXPECT_EQ(ComponentState(second->Component()), ComponentState(first->Component()));
  // And the reverse: a file the format's writer made, read by us.
  const std::string theirs = (folder / "theirs.vstpreset").string();
  stream = Vst::FileStream::open(theirs.c_str(), "wb");
  ASSERT_TRUE(Vst::PresetFile::savePreset(stream, kProductClass, second->Component(), second->Controller()));
  // Dropping the last reference closes the file and flushes its buffered bytes; a loader that
  // opened it earlier could see a truncated preset.
  stream->release();
  CVST3PresetFile loader(kProductClass, first->Component(), first->Controller());
  EXPECT_TRUE(loader.LoadFile(theirs.c_str()));
}

TEST_F(VST3PresetFileTest, FilesOfAnotherClassOrDamagedOnesAreRefused) {
  const std::string other = (folder / "other.vstpreset").string();
  IBStream* stream = Vst::FileStream::open(other.c_str(), "wb");
  // The file is well formed apart from the class ID, so its refusal comes from comparing that ID
  // with kProductClass.
  ASSERT_TRUE(Vst::PresetFile::savePreset(stream, FUID(1, 2, 3, 4), first->Component(), first->Controller()));
  stream->release();
  CVST3PresetFile file(kProductClass, first->Component(), first->Controller());
  EXPECT_FALSE(file.LoadFile(other.c_str()));
  const std::string damaged = (folder / "damaged.vstpreset").string();
  // The text starts with the format's four-character tag, but its 19 bytes are shorter than the
  // 48-byte header. The unnamed stream closes at the end of the statement, so the bytes are on
  // file before the load.
  std::ofstream(damaged) << "VST3 but not really";
  EXPECT_FALSE(file.LoadFile(damaged.c_str()));
  EXPECT_FALSE(file.LoadFile((folder / "missing.vstpreset").string().c_str()));
  // A save that cannot be written leaves nothing behind.
  EXPECT_FALSE(file.SaveFile((folder / "no-such-folder" / "x.vstpreset").string().c_str()));
  // After Forget a save has to fail without creating a file, even though this folder is writable.
  file.Forget();
  EXPECT_FALSE(file.SaveFile((folder / "forgotten.vstpreset").string().c_str()));
  EXPECT_FALSE(fs::exists(folder / "forgotten.vstpreset"));
}

// A file whose chunk list or chunks lie outside it (or in its header) is refused before any of
// it is read, and the state stays as it was; the same file with its list intact loads.
TEST_F(VST3PresetFileTest, ChunksOutsideTheFileAreRefused) {
  const std::string saved = (folder / "saved.vstpreset").string();
  CVST3PresetFile file(kProductClass, first->Component(), first->Controller());
  ASSERT_TRUE(file.SaveFile(saved.c_str()));
  std::ifstream in(saved, std::ios::binary);
  const std::string good{std::istreambuf_iterator<char>(in), {}};
  std::int64_t list = 0;
  ASSERT_GE(good.size(), 48u);
  // The header holds a 4-byte tag, a 4-byte version and 32 characters of class ID, so the 8-byte
  // offset of the chunk list sits at byte 40 and the header ends at 48.
  std::memcpy(&list, good.data() + 40, 8);
  ASSERT_EQ(good.compare(std::size_t(list), 4, "List"), 0);
  // The list opens with its tag and a 4-byte count. In an entry the id takes 4 bytes, so the
  // offset field is at entry + 4 and the size field at entry + 12.
  const std::size_t entry = std::size_t(list) + 8;  // the first chunk's id, offset, size
  const std::int64_t size = std::int64_t(good.size());
  // A case overwrites one 8-byte field. Offset 8 falls inside the 48-byte header, a chunk size
  // equal to the file's length overruns from any positive offset, and a list offset equal to that
  // length leaves no byte to read.
  struct Case {
    const char* name;
    std::size_t at;
    std::int64_t value;
  } cases[] = {{"a chunk before the file", entry + 4, -56},
               {"a chunk in the header", entry + 4, 8},
               {"a chunk past the end", entry + 4, size + 1},
               {"a chunk running past the end", entry + 12, size},
               {"a negative chunk size", entry + 12, -1},
               {"the list before the file", 40, -8},
               {"the list past the end", 40, size}};
  // Taken once before the loop, so a change made by any refused load also shows in the later
  // comparisons.
  const std::vector<char> before = ComponentState(second->Component());
  CVST3PresetFile loader(kProductClass, second->Component(), second->Controller());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from the good bytes again keeps a single field wrong per case.
    std::string bytes = good;
    std::memcpy(bytes.data() + c.at, &c.value, 8);
    const std::string path = (folder / "damaged.vstpreset").string();
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_FALSE(loader.LoadFile(path.c_str()));
    EXPECT_EQ(ComponentState(second->Component()), before);
  }
  // The intact file still loads, so the refusals came from the patched fields, and the loader
  // stays usable after them.
  EXPECT_TRUE(loader.LoadFile(saved.c_str()));
}

// A path naming a FIFO without a writer, /dev/zero or a folder is refused at once.
TEST_F(VST3PresetFileTest, SpecialFilesAreRefusedWithoutWaiting) {
  WexelTest::CSpecialFiles special;
  CVST3PresetFile file(kProductClass, first->Component(), first->Controller());
  for (const std::string& path : special.Make(".vstpreset")) {
    // The inner expectation checks the refusal and the outer one that the call came back; a load
    // that blocks on opening or reading the path fails the outer one.
    EXPECT_TRUE(special.ReturnsByItself([&] { EXPECT_FALSE(file.LoadFile(path.c_str())); })) << path;
  }
}

TEST_F(VST3PresetFileTest, TheFolderIsThePresetFolderWhenThereIsOne) {
  const char* saved = std::getenv("HOME");
  // Copied because setenv may invalidate the text getenv returned. Afterwards the pointer only
  // tells whether HOME was set at all.
  const std::string home = saved ? saved : "";
  ::setenv("HOME", folder.c_str(), 1);
  ::unsetenv("XDG_DOCUMENTS_DIR");
  const std::string documents = CVST3PresetFile::GetFilePath();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(documents.rfind(folder.string(), 0), 0u) << documents;
  // The preset folder does not exist yet, so the path falls back to the folder that would contain
  // it.
  EXPECT_NE(fs::path(documents).filename(), "VST3 Presets");
  fs::create_directories(fs::path(documents) / "VST3 Presets");
  EXPECT_EQ(CVST3PresetFile::GetFilePath(), (fs::path(documents) / "VST3 Presets").string());
  // A HOME that was unset becomes unset again, which is not the same as an empty one.
  if (saved)
    ::setenv("HOME", home.c_str(), 1);
  else
    ::unsetenv("HOME");
}
}  // namespace vST3PresetFileTest
