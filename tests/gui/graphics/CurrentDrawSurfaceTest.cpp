// The current drawing surface belongs to the thread that set it.
#include <gtest/gtest.h>

#include <thread>

#include "gui/graphics/surface/CurrentDrawSurface.h"

namespace Wexel::Graphics {
namespace {

TEST(CurrentDrawSurface, AScopeSetsItForItsOwnThreadOnlyAndPutsThePreviousBack) {
  // Made-up addresses: the test only compares them, and nothing may be called through them.
  auto* outer = reinterpret_cast<IDrawSurface*>(0x10);
  auto* inner = reinterpret_cast<IDrawSurface*>(0x20);
  {
    CCurrentDrawSurfaceScope first(outer);
    const std::uint64_t serial = GetCurrentDrawSerial();
    // Starts as non-null, so the null checked below must have come from the other thread.
    IDrawSurface* seenElsewhere = outer;
    std::thread other([&] { seenElsewhere = GetCurrentDrawSurface(); });
    // Joined while the first scope is still open; otherwise a null there would prove nothing about
    // threads.
    other.join();
    EXPECT_EQ(seenElsewhere, nullptr);
    {
      CCurrentDrawSurfaceScope second(inner);
      EXPECT_EQ(GetCurrentDrawSurface(), inner);
    }
    EXPECT_EQ(GetCurrentDrawSurface(), outer);
    EXPECT_NE(GetCurrentDrawSerial(), serial) << "a borrower of the first draw can tell it ended";
  }
  EXPECT_EQ(GetCurrentDrawSurface(), nullptr);
}

}  // namespace
}  // namespace Wexel::Graphics
