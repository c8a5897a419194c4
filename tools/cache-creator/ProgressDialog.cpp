/*
 * Fills the generated form with the caller's texts and passes progress straight to its bar, which
 * holds the only copy of the value. Widgets exist only after setupUi, so it comes first.
 */
#include "tools/cache-creator/ProgressDialog.h"

#include <QCloseEvent>
#include <QIcon>

#include "tools/cache-creator/CacheCreatorApp.h"
#include "ui_ProgressDialog.h"

namespace {

// A title bar without close or size controls.
constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint;

}  // namespace

ProgressDialog::ProgressDialog(const QString& title, const QString& text, int maximum, QWidget* parent)
    : QDialog(parent, kFlags), ui_(std::make_unique<Ui::ProgressDialog>()) {
  ui_->setupUi(this);
  setWindowTitle(title);
  ui_->labelText->setText(text);
  // The maximum includes the step before the jobs, so two jobs start at 1 of 3.
  ui_->progressBar->setRange(0, maximum);
  const QIcon icon(Qoravel::CacheCreator::kIconResource);
  ui_->label->setPixmap(icon.pixmap(ui_->label->size()));
}

ProgressDialog::~ProgressDialog() = default;

int ProgressDialog::progress() const { return ui_->progressBar->value(); }

int ProgressDialog::maximum() const { return ui_->progressBar->maximum(); }

void ProgressDialog::setProgress(int value) { ui_->progressBar->setValue(value); }

// An ignored close event leaves the dialog open, for instance on Alt+F4.
void ProgressDialog::closeEvent(QCloseEvent* event) { event->ignore(); }
