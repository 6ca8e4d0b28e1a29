#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <string>

#include "platform/WindowsApi.h"
#include "scripting/FileSystemObject.h"

namespace velbrook {

// A modal folder browser: the title above a tree whose top level lists the
// drives by label and kind ("CARD (E:)"), folders read as they are expanded,
// files too when asked for. Hidden and system entries (dot names, the
// kernel's own mounts, a disk that has a letter of its own) are left out.
class FolderBrowserDialog : public QDialog {
public:
    FolderBrowserDialog(QWidget* owner, const QString& title, WindowsApi& api, FileSystemObject& fso,
                        bool includeFiles);

    // Expands the tree along the path and selects it; false when it is not there.
    bool Select(const std::string& path);
    // The chosen item's path text ("E:\" for a drive), empty when none.
    std::string ChosenPath() const;

private:
    void AddDrives();
    QString DriveCaption(const std::string& root, unsigned type);
    bool Listed(const std::string& path);
    void Fill(QTreeWidgetItem* item);
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const std::string& path, bool folder);

    WindowsApi& api_;
    FileSystemObject& fso_;
    bool includeFiles_;
    QVBoxLayout layout_{this};
    QLabel heading_;
    QTreeWidget tree_;
    QDialogButtonBox buttons_{QDialogButtonBox::Ok | QDialogButtonBox::Cancel};
};

}  // namespace velbrook
