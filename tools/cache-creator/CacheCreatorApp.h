// The tool's run on the user-interface thread: the progress dialog over the cache jobs, the
// 100 ms progress check, the failure box and the exit code.
#pragma once

#include <functional>
#include <string>

#include "tools/cache-creator/CacheJobs.h"

class QApplication;
class QMessageBox;

namespace Qoravel::CacheCreator {

inline constexpr char kIconResource[] = ":/com.qoravel.CreateSVFactoryContent/qor.ico";
inline constexpr char kProgressTitle[] = "SOLVARA VOCODER LITO Waveform Cache";
inline constexpr char kProgressText[] =
    "Creating the Waveform Cache. This will need approximately 4 MB of disk space.";
inline constexpr char kFailureTitle[] = "SOLVARA VOCODER Waveform Cache";
inline constexpr char kSupportAddress[] = "https://www.qoravel.com/support";
// The failure text with the support address.
std::string FailureText();

// What tests replace; the program runs with the defaults.
struct CacheCreatorHooks {
  CreateCachesFunction createCaches = &CreateCachesWithEngine;
  // Called with each value the dialog's progress is set to, and its maximum.
  std::function<void(int value, int maximum)> progressSet;
  // Test mode: called once the failure box runs, so that a test can close it.
  std::function<void(QMessageBox& box)> failureBoxShown;
};

// Runs the jobs of the engine's job map for folder behind the progress dialog and returns the
// exit code: 0 when every job succeeded, -1 after the failure box. Joins every job thread.
int RunCacheCreator(QApplication& app, const std::string& folder, const CacheCreatorHooks& hooks = {});

}  // namespace Qoravel::CacheCreator
