/*
 * Runs the cache jobs behind a modal dialog on one event loop. A timer reads the runner's
 * progress, shows it and asks for the outcome of that same value; once the run is over it stops,
 * shows the failure box if needed and leaves the loop with the exit code. The workers never touch
 * a widget.
 */
#include "tools/cache-creator/CacheCreatorApp.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include "tools/cache-creator/ProgressDialog.h"

namespace Qoravel::CacheCreator {

namespace {

constexpr int kCheckIntervalMs = 100;

void ShowFailureBox(const CacheCreatorHooks& hooks) {
  QMessageBox box;
  box.setIconPixmap(QIcon(kIconResource).pixmap(64, 64));
  box.setWindowTitle(kFailureTitle);
  box.setText(QString::fromStdString(FailureText()));
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  // Queued, so it fires inside the loop of exec(), when the box is already running.
  if (hooks.failureBoxShown) QTimer::singleShot(0, &box, [&] { hooks.failureBoxShown(box); });
  box.exec();
}

}  // namespace

std::string FailureText() {
  return std::string(
             "The Waveform Cache could not have been created successfully.\nPlease contact Qoravel support "
             "at ") +
         kSupportAddress + ".";
}

int RunCacheCreator(QApplication& app, const std::string& folder, const CacheCreatorHooks& hooks) {
  app.setWindowIcon(QIcon(kIconResource));

  CacheJobRunner runner(folder, BuildEngineJobMap(), hooks.createCaches);
  ProgressDialog dialog(kProgressTitle, kProgressText, runner.Maximum());
  const auto setProgress = [&](int value) {
    dialog.setProgress(value);
    if (hooks.progressSet) hooks.progressSet(value, runner.Maximum());
  };
  // Begin comes before StartJobs, since it stores 1 and would wipe out steps already counted.
  runner.Begin();
  setProgress(runner.Progress());
  runner.StartJobs();

  // exec() blocks, so it is queued to start inside app.exec() and leave the timer free to be set
  // up.
  QTimer::singleShot(0, &dialog, [&] { dialog.exec(); });

  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    const int progress = runner.Progress();
    setProgress(progress);
    const Outcome outcome = runner.Check(progress);
    if (outcome == Outcome::kRunning) return;
    // The box runs its own loop, in which this timer would fire again.
    check.stop();
    if (outcome == Outcome::kFailed) ShowFailureBox(hooks);
    // Ends the dialog's nested loop too.
    app.exit(ExitCodeOf(outcome));
  });
  check.start(kCheckIntervalMs);

  const int result = app.exec();
  runner.Join();
  return result;
}

}  // namespace Qoravel::CacheCreator
