// The predefined formats' byte layouts and their forms between programs, and the
// checks on what another program sends.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/gui/windowing/ClipboardCases.h"

namespace Wexel::GUI::Testing {
namespace {

// Converts text, file lists and URI lists to their clipboard forms and back, comparing exact
// bytes, and feeds the readers damaged input that they must refuse. The conversions are free
// functions without shared state, so those tests stand alone. The last test runs the shared
// clipboard cases on the in-process backend, which needs no display.
TEST(ClipboardConversions, TextFormatIsUtf16WithItsZero) {
  const std::vector<std::uint8_t> bytes = TextFormatFromUtf8("A\xE2\x9C\x93");
  // Low byte first: U+2713 becomes 13 27, and the last two bytes are the closing zero unit.
  const std::vector<std::uint8_t> expected{'A', 0, 0x13, 0x27, 0, 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(Utf8FromTextFormat(bytes.data(), bytes.size()), "A\xE2\x9C\x93");
  // Up to the first zero; an odd last byte and a missing zero are taken in stride.
  const std::uint8_t cut[] = {'h', 0, 'i', 0, 0, 0, 'x', 0};
  EXPECT_EQ(Utf8FromTextFormat(cut, sizeof cut), "hi");
  const std::uint8_t odd[] = {'h', 0, 'i'};
  EXPECT_EQ(Utf8FromTextFormat(odd, sizeof odd), "h");
  EXPECT_EQ(Utf8FromTextFormat(nullptr, 4), "");
}

TEST(ClipboardConversions, FileListHeaderAndPaths) {
  const std::vector<std::uint8_t> bytes = FileListFormatFromPaths({"/a", "/\xC3\xA9"});
  // A 20-byte header, two paths of two characters plus a zero (3 units, 6 bytes each), then one
  // zero unit that ends the list.
  ASSERT_EQ(bytes.size(), 20u + 6u + 6u + 2u);
  std::uint32_t header[5];
  std::memcpy(header, bytes.data(), sizeof header);
  EXPECT_EQ(header[0], 20u);
  EXPECT_EQ(header[1] | header[2] | header[3], 0u);
  EXPECT_EQ(header[4], 1u);
  EXPECT_EQ(bytes[20], '/');
  EXPECT_EQ(bytes[22], 'a');
  // The second path starts at 20 + 6 = 26, so its second character is at 28.
  EXPECT_EQ(bytes[28], 0xE9);
  std::vector<std::string> paths;
  ASSERT_TRUE(PathsFromFileListFormat(bytes.data(), bytes.size(), paths));
  EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/\xC3\xA9"}));

  // 8-bit paths are taken byte for byte.
  std::vector<std::uint8_t> narrow(20, 0);
  narrow[0] = 20;
  // The first zero ends the path and the second ends the list. The header's last field stays 0,
  // which marks 8-bit paths.
  for (char c : std::string("/x\0\0", 4)) narrow.push_back(static_cast<std::uint8_t>(c));
  // The vector still holds the two earlier paths, so expecting one entry also shows that the call
  // replaces old contents.
  ASSERT_TRUE(PathsFromFileListFormat(narrow.data(), narrow.size(), paths));
  EXPECT_EQ(paths, std::vector<std::string>{"/x"});

  // Broken blocks: short header, offset outside, a list without its end.
  std::vector<std::uint8_t> offsetOut = bytes;
  offsetOut[0] = 200;
  // Cutting four bytes removes both the last path's zero unit and the list's.
  const std::vector<std::uint8_t> unended(bytes.begin(), bytes.end() - 4);
  for (const auto& broken :
       {std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12), offsetOut, unended})
    EXPECT_FALSE(PathsFromFileListFormat(broken.data(), broken.size(), paths));
}

TEST(ClipboardConversions, UriListsBothWays) {
  EXPECT_EQ(UriListFromPaths({"/tmp/a b/%x.preset", "/\xC3\xA9"}),
            "file:///tmp/a%20b/%25x.preset\r\nfile:///%C3%A9\r\n");
  struct Case {
    const char* list;
    bool ok;
    std::vector<std::string> paths;
  };
  // Comments, other schemes and other hosts are skipped as long as one usable path remains, and
  // the last line needs no line end. A list that yields no path fails.
  const Case cases[] = {
      {"file:///tmp/a%20b\r\nfile://localhost/c\n", true, {"/tmp/a b", "/c"}},
      {"# a comment\r\nhttp://example.org/x\r\nfile://otherhost/y\r\nfile:///z", true, {"/z"}},
      {"http://example.org/x\r\n", false, {}},
      {"file:///bad%zzescape\r\n", false, {}},
      {"file:///cut%4", false, {}},
      {"file:///zero%00byte\r\n", false, {}},
      {"file:///latin1%E9\r\n", false, {}},
      {"file:///\xE9\r\n", false, {}},
      {"file://no-path\r\n", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths;
    EXPECT_EQ(PathsFromUriList(c.list, paths), c.ok) << c.list;
    // After a failure the contents of the vector are left unchecked.
    if (c.ok) {
      EXPECT_EQ(paths, c.paths) << c.list;
    }
  }
}

TEST(ClipboardConversions, InProcessBackendPassesTheCaseTable) {
  System::CInProcessClipboardBackend backend;
  System::CClipboard clipboard(backend);
  RunClipboardCases(clipboard);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
