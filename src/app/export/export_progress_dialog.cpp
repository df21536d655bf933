/*
 * Shows how far a background export has come and passes on the wish to cancel it. The bar starts
 * as a busy indicator and turns into a measured one at the first setProgress with a known total.
 * Cancelling only emits a signal and changes the button.
 */
#include "app/export/export_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowmere::exporting {

ExportProgressDialog::ExportProgressDialog(QWidget* parent, const QString& title,
                                           const QString& what)
    : ModalDialog(parent, title, false) {
  setObjectName(QStringLiteral("exportProgress"));
  text_ = new QLabel(what, this);
  // A journal title may contain characters that look like markup; they are shown as typed.
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setMinimumWidth(380);
  content()->addWidget(text_);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 0);  // busy until the first step is known
  bar_->setTextVisible(true);
  bar_->setAccessibleName(QStringLiteral("Export progress"));
  content()->addWidget(bar_);
  cancel_ = addButton(QStringLiteral("Cancel"), true);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  connect(cancel_, &QPushButton::clicked, this, &ExportProgressDialog::reject);
}

void ExportProgressDialog::setProgress(int done, int total) {
  // A total of 0 would set the range to 0..0, which is the busy indicator again.
  if (total <= 0) return;
  bar_->setRange(0, total);
  bar_->setValue(done);
}

// The base reject is not called, so the dialog stays open. The disabled button doubles as the mark
// that a cancel was asked for, so cancelRequested is emitted once at most.
void ExportProgressDialog::reject() {
  if (!cancel_->isEnabled()) return;
  cancel_->setEnabled(false);
  cancel_->setText(QStringLiteral("Cancelling…"));
  emit cancelRequested();
}

}  // namespace tallowmere::exporting
