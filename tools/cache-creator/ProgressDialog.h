// The tool's only window while it works: icon, text and a progress bar, with no way to close it.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class ProgressDialog;
}

class QCloseEvent;

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  ProgressDialog(const QString& title, const QString& text, int maximum, QWidget* parent = nullptr);
  ~ProgressDialog() override;

  int progress() const;
  int maximum() const;

 public slots:
  void setProgress(int value);
  // Escape would end the modal run early: the dialog ends only with the event loops.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<Ui::ProgressDialog> ui_;
};
