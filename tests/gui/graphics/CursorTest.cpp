// Cursor objects over shared records, and cursor files in the icon-directory form.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gui/graphics/cursors/CursorFile.h"
#include "gui/graphics/cursors/SharedCursor.h"

namespace Wexel::Graphics::Test {
namespace {

std::vector<void*> g_freed;
void CountFree(void* cursor) { g_freed.push_back(cursor); }

TEST(Cursor, ClonesShareOneRecordAndTheLastFreesAnOwnedCursor) {
  g_freed.clear();
  auto* cursor = new CCursor(42, &CountFree);
  ICursor* clone = cursor->Clone();
  EXPECT_EQ(clone->GetHandle(), 42u);
  EXPECT_EQ(cursor->GetShareCount(), 2);
  delete cursor;
  EXPECT_TRUE(g_freed.empty());
  delete clone;
  ASSERT_EQ(g_freed.size(), 1u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(g_freed[0]), 42u);
  // Without a deleter (shared system cursors) nothing is freed; an empty cursor clones empty.
  g_freed.clear();
  {
    CCursor shared(7, nullptr);
    CCursor empty;
    std::unique_ptr<ICursor> emptyClone(empty.Clone());
    EXPECT_EQ(emptyClone->GetHandle(), 0u);
    shared.SetHandle(9, &CountFree);  // the old record goes, unfreed
    EXPECT_TRUE(g_freed.empty());
  }
  ASSERT_EQ(g_freed.size(), 1u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(g_freed[0]), 9u);
}

// One cursor entry: a 2 x 2 picture at the given depth with its transparency mask.
std::vector<unsigned char> CurFile(int depth, const std::vector<unsigned char>& colourRows, int hotX,
                                   int hotY,
                                   std::vector<unsigned char> mask = {0x40, 0, 0, 0, 0x80, 0, 0, 0}) {
  std::vector<unsigned char> dib(40, 0);
  auto put32 = [](unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(&dib[0], 40);
  put32(&dib[4], 2);
  put32(&dib[8], 4);  // twice the height
  dib[12] = 1;
  dib[14] = static_cast<unsigned char>(depth);
  if (depth == 1) {
    const unsigned char palette[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    dib.insert(dib.end(), palette, palette + 8);
  }
  dib.insert(dib.end(), colourRows.begin(), colourRows.end());
  dib.insert(dib.end(), mask.begin(), mask.end());
  std::vector<unsigned char> file = {0, 0, 2, 0, 1, 0, 2, 2, 0, 0};
  file.push_back(static_cast<unsigned char>(hotX)), file.push_back(0);
  file.push_back(static_cast<unsigned char>(hotY)), file.push_back(0);
  file.resize(6 + 16);
  put32(&file[14], std::uint32_t(dib.size()));
  put32(&file[18], 22);
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

TEST(CursorFile, BitmapEntriesDecodeWithTheirMaskAndHotSpot) {
  // 24 bits, bottom-up rows padded to 4 bytes: bottom row blue, green; top row red, white.
  const std::vector<unsigned char> rows = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  CursorImage image;
  ASSERT_TRUE(DecodeCursorFile(CurFile(24, rows, 1, 0).data(), CurFile(24, rows, 1, 0).size(), 32, image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.hotX, 1);
  EXPECT_EQ(image.hotY, 0);
  // The mask's set bits (bottom row x 1, top row x 0) are transparent.
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0, 0xFFFFFFFF, 0xFF0000FF, 0}));

  const std::vector<unsigned char> mono = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  ASSERT_TRUE(DecodeCursorFile(CurFile(1, mono, 0, 0).data(), CurFile(1, mono, 0, 0).size(), 32, image));
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0, 0xFFFFFFFF, 0xFFFFFFFF, 0}));
}

TEST(CursorFile, MalformedFilesAreRefused) {
  const std::vector<unsigned char> rows(16, 0);
  std::vector<unsigned char> good = CurFile(24, rows, 0, 0);
  CursorImage image;
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases = {{"empty", {}},           {"icon, not cursor", good}, {"truncated", good},
                             {"offset beyond", good}, {"odd height", good},       {"huge width", good}};
  cases[1].bytes[2] = 1;
  cases[2].bytes.resize(good.size() - 5);
  cases[3].bytes[18] = 0xFF, cases[3].bytes[19] = 0xFF;
  cases[4].bytes[22 + 8] = 3;
  cases[5].bytes[22 + 4] = 0xFF, cases[5].bytes[22 + 5] = 0xFF;
  for (const Case& c : cases)
    EXPECT_FALSE(DecodeCursorFile(c.bytes.data(), c.bytes.size(), 32, image)) << c.name;
}

}  // namespace
}  // namespace Wexel::Graphics::Test
