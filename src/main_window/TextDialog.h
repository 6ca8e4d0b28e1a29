#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace velbrook {

// A text to read and copy: the last run's report, or the preview of a run.
class TextDialog : public QDialog {
public:
    // `openInEditor`, where given, adds "Open in editor", which opens the
    // text's file with the desktop.
    TextDialog(const QString& title, const QString& text, std::function<void()> openInEditor, QWidget* parent);

private:
    QVBoxLayout layout_{this};
    QPlainTextEdit text_{this};
    QDialogButtonBox buttons_{this};
};

}  // namespace velbrook
