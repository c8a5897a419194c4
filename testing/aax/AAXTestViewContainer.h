// The host's view container for the GUI tests: a native window (an X window of the test's)
// or another kind, recording the view sizes the GUI sets and when the GUI gives it back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/aax/AAXEffectGUI.h"

namespace Wexel::Testing {

class CAAXTestViewContainer final : public AAX_IViewContainer {
 public:
  explicit CAAXTestViewContainer(unsigned long window, std::int32_t type = AAX_eViewContainer_Type_HWND)
      : m_window(window), m_type(type) {}
  std::int32_t GetType() override { return m_type; }
  void* GetPtr() override { return reinterpret_cast<void*>(m_window); }
  AAX_Result SetViewSize(AAX_Point& size) override {
    sizes.push_back(size);
    return AAX_SUCCESS;
  }
  void Release() override { ++releases; }

  std::vector<AAX_Point> sizes;
  int releases = 0;

 private:
  unsigned long m_window;
  std::int32_t m_type;
};

}  // namespace Wexel::Testing
