#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace velbrook {

// Tool > Last run report…: the report as read-only text, to read, to copy,
// or to open in the desktop's editor where it has one.
class RunReportDialog : public QDialog {
public:
    // An empty `report` says that no run has written one yet.
    RunReportDialog(const QString& report, std::function<void()> openInEditor, QWidget* parent);

private:
    QVBoxLayout layout_{this};
    QPlainTextEdit text_{this};
    QDialogButtonBox buttons_{this};
    QPushButton* copy_;
    QPushButton* openInEditor_;
};

}  // namespace velbrook
