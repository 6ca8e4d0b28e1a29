/*
 * Builds a dialog that shows a given text, unwrapped and in a fixed-width font, with buttons to
 * copy it and to close. The caller decides through the callback whether there is also a button to
 * open it in an editor.
 */
#include "main_window/TextDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>

namespace velbrook {

TextDialog::TextDialog(const QString& title, const QString& text, std::function<void()> openInEditor, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmText"));
    setWindowTitle(title);
    text_.setObjectName(QStringLiteral("txtReport"));
    text_.setReadOnly(true);
    text_.setLineWrapMode(QPlainTextEdit::NoWrap);
    text_.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_.setPlainText(text);
    QPushButton* copy = buttons_.addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("cmdCopyReport"));
    // The lambda keeps its own copy of the text, since the parameter is a reference and the click
    // comes later.
    connect(copy, &QPushButton::clicked, this, [text] { QApplication::clipboard()->setText(text); });
    // An empty function means there is no file to open, so the button is not made at all.
    if (openInEditor) {
        QPushButton* open = buttons_.addButton(QStringLiteral("Open in &editor"), QDialogButtonBox::ActionRole);
        open->setObjectName(QStringLiteral("cmdOpenReport"));
        connect(open, &QPushButton::clicked, this, [openInEditor = std::move(openInEditor)] { openInEditor(); });
    }
    // Close has the reject role, so pressing it emits `rejected`, which ends the dialog through
    // the connection below.
    buttons_.addButton(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdCloseReport"));
    connect(&buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout_.addWidget(&text_);
    layout_.addWidget(&buttons_);
    resize(640, 420);
}

}  // namespace velbrook
