/*
 * Builds the window that shows the last run report in a fixed-width, unwrapped, read-only box. The
 * text is set once, in the constructor, and the buttons work on copies captured there.
 */
#include "main_window/RunReportDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>

namespace velbrook {

RunReportDialog::RunReportDialog(const QString& report, std::function<void()> openInEditor, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmRunReport"));
    setWindowTitle(QStringLiteral("Last run report"));
    text_.setObjectName(QStringLiteral("txtReport"));
    text_.setReadOnly(true);
    text_.setLineWrapMode(QPlainTextEdit::NoWrap);
    text_.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_.setPlainText(report.isEmpty() ? QStringLiteral("No run has written a report yet.") : report);
    copy_ = buttons_.addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy_->setObjectName(QStringLiteral("cmdCopyReport"));
    copy_->setEnabled(!report.isEmpty());
    openInEditor_ = buttons_.addButton(QStringLiteral("Open in &editor"), QDialogButtonBox::ActionRole);
    openInEditor_->setObjectName(QStringLiteral("cmdOpenReport"));
    openInEditor_->setEnabled(!report.isEmpty());
    buttons_.addButton(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdCloseReport"));
    // `report` is captured by value because the click comes after the constructor's reference
    // parameter may be gone.
    connect(copy_, &QPushButton::clicked, this, [report] { QApplication::clipboard()->setText(report); });
    // The click calls the function without a check, so a caller with a non-empty report must pass
    // one that can be called.
    connect(openInEditor_, &QPushButton::clicked, this, [openInEditor = std::move(openInEditor)] { openInEditor(); });
    connect(&buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout_.addWidget(&text_);
    layout_.addWidget(&buttons_);
    resize(640, 420);
}

}  // namespace velbrook
