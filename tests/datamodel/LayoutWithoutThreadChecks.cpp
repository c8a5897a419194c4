// This file is built with the thread checks off, whatever the build's setting.
#undef WEXEL_THREAD_CHECKS
#define WEXEL_THREAD_CHECKS 0
#include "LayoutProbe.h"

std::vector<std::size_t> DataModelTest::LayoutsWithoutThreadChecks() { return ProbeLayouts(); }
