// Holds the precompiled header that the test executables share; it runs no test.
#include <gtest/gtest.h>
