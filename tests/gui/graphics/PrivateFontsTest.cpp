// Private font files as counted application fonts of fontconfig, over the pinned test
// configuration (whose own application fonts must survive every removal).
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

#include "gui/graphics/text/PrivateFonts.h"

namespace Wexel::Graphics {
namespace {

// The tests need this font to be installed but not yet an application font; kPinned must already
// be one.
constexpr char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr char kPinned[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Compares the full file path with each application font of the current configuration. The set may
// be null, which counts as not found. The string belongs to the pattern and is not freed here.
bool IsApplicationFont(const char* path) {
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(file)) == path)
      return true;
  }
  return false;
}

TEST(PrivateFonts, AFileStaysUntilItsLastUserRemovesItAndOtherFontsStay) {
  ASSERT_TRUE(IsApplicationFont(kPinned));
  // If the font were already present, the checks after adding and removing it would prove nothing.
  ASSERT_FALSE(IsApplicationFont(kMono));
  EXPECT_TRUE(AddPrivateFont(kMono));
  EXPECT_TRUE(AddPrivateFont(kMono)) << "a second skin uses the same file";
  EXPECT_EQ(GetPrivateFontCount(kMono), 2);
  EXPECT_TRUE(IsApplicationFont(kMono));

  EXPECT_TRUE(RemovePrivateFont(kMono));
  EXPECT_TRUE(IsApplicationFont(kMono)) << "still used once";
  EXPECT_TRUE(RemovePrivateFont(kMono));
  EXPECT_FALSE(IsApplicationFont(kMono));
  EXPECT_EQ(GetPrivateFontCount(kMono), 0);
  EXPECT_TRUE(IsApplicationFont(kPinned)) << "fonts added by others are left in place";
  EXPECT_FALSE(RemovePrivateFont(kMono)) << "once too often";
}

TEST(PrivateFonts, AFileThatIsNoFontIsNotCounted) {
  // The cast gives the list a single element type. A null path must be refused by add and remove,
  // and count as zero.
  for (const char* path : {"/nonexistent/font.ttf", "", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(AddPrivateFont(path));
    EXPECT_EQ(GetPrivateFontCount(path), 0);
    EXPECT_FALSE(RemovePrivateFont(path));
  }
}

}  // namespace
}  // namespace Wexel::Graphics
