// Sizes and alignments of classes whose data the thread checks read, as one build
// of a file sees them. Each file that includes this sets WEXEL_THREAD_CHECKS first;
// the probe and its helper have internal linkage so that each file reports its own
// view.
#pragma once

#include <cstddef>
#include <vector>

#include "core/CriticalSection.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureFunction.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"

namespace DataModelTest {

template <class T>
static void AddLayout(std::vector<std::size_t>& figures) {
  figures.push_back(sizeof(T));
  figures.push_back(alignof(T));
}

[[maybe_unused]] static std::vector<std::size_t> ProbeLayouts() {
  using namespace Wexel;
  using namespace Wexel::DataModel;
  using namespace Wexel::DataModel::Objects;
  std::vector<std::size_t> figures;
  AddLayout<System::CCriticalSection>(figures);
  AddLayout<System::COwnerThread>(figures);
  AddLayout<CMTCaptureParam>(figures);
  AddLayout<CCaptureParam>(figures);
  AddLayout<TCaptureStringBase>(figures);
  AddLayout<TSTCaptureCurveBase>(figures);
  AddLayout<TCaptureCurveBase>(figures);
  return figures;
}

std::vector<std::size_t> LayoutsWithThreadChecks();
std::vector<std::size_t> LayoutsWithoutThreadChecks();

}  // namespace DataModelTest
