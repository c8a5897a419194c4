// This file is built with the thread checks on, whatever the build's setting.
#undef WEXEL_THREAD_CHECKS
#define WEXEL_THREAD_CHECKS 1
#include "LayoutProbe.h"

std::vector<std::size_t> DataModelTest::LayoutsWithThreadChecks() { return ProbeLayouts(); }
