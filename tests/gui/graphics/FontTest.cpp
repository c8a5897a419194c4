/*
 * Checks how a font description, the native font made from it and the manager that shares native
 * fonts keep in step. A description tells its listeners about real changes. CFont owns a native
 * font that it renews when GetHandle finds the description changed, while CSharedFont takes a
 * counted one from a CFontManager. Shared entries appear on the first GetHandle, so the tests call
 * it before they look at share counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GraphicsTestSupport.h"
#include "gui/graphics/text/Font.h"

namespace Wexel::Graphics::Test {
namespace {

// The command holds this object's address, so a listening Counter must stay where it was built; a
// copy's command would still count into the original.
struct Counter {
  int count = 0;
  void Count() { ++count; }
  Core::TCommand<Counter> command{this, &Counter::Count};
};

CFontDescription Described(const char* face, int size, int mode = kFontSizeCharacter) {
  CFontDescription d;
  d.SetFaceName(face);
  d.SetSize(size, mode);
  return d;
}

TEST(FontDescription, DefaultsAndChangeNotifications) {
  CFontDescription d;
  EXPECT_STREQ(d.GetFaceName(), "");
  EXPECT_EQ(d.GetSize(), 0);
  EXPECT_EQ(d.GetQuality(), kFontQualityAntiAlias);
  EXPECT_EQ(d.GetWeight(), 400);
  EXPECT_FALSE(d.IsItalic() || d.IsUnderline() || d.IsStrikeOut());
  EXPECT_EQ(d.GetSizeMode(), kFontSizeCharacter);

  Counter c;
  d.GetChangeEvents().AddListener(c.command);
  d.SetSize(12, kFontSizeCharacter);
  EXPECT_EQ(c.count, 1);
  d.SetSize(12, kFontSizeCharacter);
  EXPECT_EQ(c.count, 1);
  // The mode is part of the size: 12 stays 12, yet going from character to cell counts as a
  // change.
  d.SetSize(12, kFontSizeCell);
  EXPECT_EQ(c.count, 2);
  // Just the first of these four calls changes a value, since weight 400 and not italic are the
  // defaults, so the count goes from 2 to 3.
  d.SetFaceName("A");
  d.SetFaceName("A");
  d.SetWeight(400);
  d.SetItalic(false);
  EXPECT_EQ(c.count, 3);
  CFontDescription other(d);
  d.Assign(other);  // equal: nothing
  EXPECT_EQ(c.count, 3);
  other.SetWeight(700);
  other.SetItalic(true);
  other.SetFaceName("B");
  d.Assign(other);  // several fields: once
  EXPECT_EQ(c.count, 4);
  EXPECT_TRUE(CFontDescription::Equals(d, other));
  d.Reset();
  EXPECT_EQ(c.count, 5);
  // c is declared after d and so destroyed before it; the listener has to go while its command
  // still exists.
  d.GetChangeEvents().RemoveListener(&c.command);
}

TEST(FontDescription, EqualityIsExactAndTheHashIgnoresAllButTheName) {
  CFontDescription a = Described("Sans", 12), b = Described("sans", 12), c = Described("Sans", 13);
  EXPECT_FALSE(CFontDescription::Equals(a, b));
  EXPECT_FALSE(CFontDescription::Equals(a, c));
  // Sizes 12 and 13 give one hash, so a hash match alone doesn't prove equality; Equals has to
  // decide.
  EXPECT_EQ(CFontDescription::HashFaceName(a), CFontDescription::HashFaceName(c));
  EXPECT_NE(CFontDescription::HashFaceName(a), CFontDescription::HashFaceName(b));
  // 64-bit FNV-1a of "a".
  EXPECT_EQ(CFontDescription::HashFaceName(Described("a", 1)), 0xaf63dc4c8601ec8cull);
}

TEST(Font, OwnedNativeFontFollowsTheDescription) {
  CFont f(Described(kTestFamily, 12));
  NativeFont* first = f.GetHandle();
  ASSERT_TRUE(first);
  // A character size becomes a negative native height and a cell size a positive one: 12 gives -12
  // here, 20 gives 20 below.
  EXPECT_EQ(first->height, -12);
  EXPECT_EQ(f.GetHandle(), first);  // clean
  EXPECT_EQ(f.GetHeight(nullptr), 12);
  f.GetDescription().SetSize(20, kFontSizeCell);
  NativeFont* second = f.GetHandle();
  EXPECT_EQ(second->height, 20);
  // Detaching hands the native font over; the font holds none until it changes again.
  CFont g(Described(kTestFamily, 9));
  NativeFont* detached = g.DetachHandle();
  ASSERT_TRUE(detached);
  EXPECT_EQ(g.GetHandle(), nullptr);
  g.GetDescription().SetSize(10, kFontSizeCharacter);
  EXPECT_NE(g.GetHandle(), nullptr);
  // A font made from a handle adopts it clean and reads its description.
  CFont adopted(detached);
  EXPECT_EQ(adopted.GetHandle(), detached);
  EXPECT_EQ(adopted.GetDescription().GetSize(), 9);
  EXPECT_STREQ(adopted.GetDescription().GetFaceName(), kTestFamily);
  // Setting a null handle also clears the description, so the size read from the adopted font
  // drops from 9 to 0.
  adopted.SetHandle(nullptr);
  EXPECT_EQ(adopted.GetDescription().GetSize(), 0);
  std::unique_ptr<IFont> clone(f.Clone());
  EXPECT_TRUE(CFontDescription::Equals(clone->GetDescription(), f.GetDescription()));
  // Equal descriptions don't make owning fonts share: the clone has a native font of its own.
  EXPECT_NE(clone->GetHandle(), f.GetHandle());
}

TEST(SharedFont, EqualDescriptionsShareOneCountedNativeFont) {
  CFontManager manager;
  const CFontDescription d = Described(kTestFamily, 14);
  auto a = std::make_unique<CSharedFont>(&manager, d);
  auto b = std::make_unique<CSharedFont>(&manager, d);
  EXPECT_EQ(manager.GetEntryCount(), 0u);  // nothing made before it is needed
  // The first GetHandle creates the entry and the second finds it by its equal description, which
  // gives one entry with two references.
  NativeFont* h = a->GetHandle();
  EXPECT_EQ(b->GetHandle(), h);
  EXPECT_EQ(manager.GetShareCount(d), 2);
  EXPECT_EQ(manager.GetEntryCount(), 1u);
  a.reset();
  EXPECT_EQ(manager.GetShareCount(d), 1);
  b.reset();
  EXPECT_EQ(manager.GetShareCount(d), 0);
  EXPECT_EQ(manager.GetEntryCount(), 0u);
  manager.Release(d);  // not held: nothing
}

TEST(SharedFont, ReferenceGoesBackToTheEntryItCameFrom) {
  // The fonts hold a pointer to the manager, so it is declared first and outlives them.
  CFontManager manager;
  const CFontDescription small = Described(kTestFamily, 10), large = Described(kTestFamily, 30);
  // Keeps the small entry at one reference of its own, so that the count shows whether f gave back
  // the right one.
  CSharedFont keeper(&manager, small);
  keeper.GetHandle();
  {
    CSharedFont f(&manager, small);
    f.GetHandle();
    EXPECT_EQ(manager.GetShareCount(small), 2);
    // Changed after drawing, then destroyed before its next use: the reference it holds
    // is the small one's, and that is what it gives back.
    f.GetDescription().SetSize(30, kFontSizeCharacter);
  }
  EXPECT_EQ(manager.GetShareCount(small), 1);
  EXPECT_EQ(manager.GetShareCount(large), 0);
  // An exchange through GetHandle moves the reference.
  CSharedFont g(&manager, small);
  g.GetHandle();
  g.GetDescription().SetSize(30, kFontSizeCharacter);
  NativeFont* h = g.GetHandle();
  EXPECT_EQ(h->height, -30);
  // Small had two references, from keeper and g; the exchange takes it to 1 and large from 0 to 1.
  EXPECT_EQ(manager.GetShareCount(small), 1);
  EXPECT_EQ(manager.GetShareCount(large), 1);
}

TEST(SharedFont, DefaultGUIFontIsOneLastingObject) {
  IFont& a = GetDefaultGUIFont();
  IFont& b = GetDefaultGUIFont();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(&GetDefaultGUIFontDescription(), &a.GetDescription());
  EXPECT_STREQ(a.GetDescription().GetFaceName(), "sans-serif");
  EXPECT_EQ(a.GetDescription().GetSize(), 11);
  EXPECT_EQ(a.GetDescription().GetQuality(), kFontQualityDefault);
  NativeFont* h = a.GetHandle();
  ASSERT_TRUE(h);
  {
    std::unique_ptr<IFont> clone(a.Clone());
    EXPECT_EQ(clone->GetHandle(), h);
    // The default font and its clone make 2. The manager is shared by the whole process, so this
    // holds only while nothing else keeps a font of an equal description.
    EXPECT_EQ(GetFontManager().GetShareCount(a.GetDescription()), 2);
  }
  EXPECT_EQ(GetFontManager().GetShareCount(a.GetDescription()), 1);
  EXPECT_EQ(a.GetHandle(), h);
}

}  // namespace
}  // namespace Wexel::Graphics::Test
