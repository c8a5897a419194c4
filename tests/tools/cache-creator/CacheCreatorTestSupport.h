// The tool's tests share one application object under the offscreen platform and a data
// folder of their own, set through the environment before anything asks for it.
#pragma once

#include <QApplication>
#include <string>

namespace CacheCreatorTest {

// Created on first use, on the test's main thread, and kept for the life of the process.
QApplication& App();
// The temporary folder XDG_DATA_HOME points at.
const std::string& DataHome();

}  // namespace CacheCreatorTest
