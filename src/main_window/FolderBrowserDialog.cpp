/*
 * Shows drives and folders in a tree that is read from disk piece by piece. The constructor adds
 * the drives; expanding an item, or walking a path in Select, calls Fill, which reads that folder
 * once and adds its children through AddItem. An item carries its full path and a filled mark in
 * its data, and the path kept there, not the text shown, is what Select compares and ChosenPath
 * returns.
 */
#include "main_window/FolderBrowserDialog.h"

#include <QStyle>
#include <memory>

#include "common/PathText.h"
#include "main_window/LosslessText.h"
#include "platform/common/DriveRoots.h"

namespace velbrook {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

// Paths are kept as their bytes, so a name that is not UTF-8 comes back unchanged.
std::string PathOf(const QTreeWidgetItem* item) { return item->data(0, kPathRole).toByteArray().toStdString(); }

}  // namespace

FolderBrowserDialog::FolderBrowserDialog(QWidget* owner, const QString& title, WindowsApi& api, FileSystemObject& fso,
                                         bool includeFiles)
    : QDialog(owner), api_(api), fso_(fso), includeFiles_(includeFiles), heading_(title) {
    setObjectName(QStringLiteral("FolderBrowserDialog"));
    setWindowTitle(QStringLiteral("Velbrook"));
    heading_.setWordWrap(true);
    // Adding to the layout makes the dialog the parent of these member widgets. As members they
    // are destroyed before the QDialog base, which therefore does not find them among the children
    // it deletes.
    layout_.addWidget(&heading_);
    tree_.setObjectName(QStringLiteral("tree"));
    tree_.setHeaderHidden(true);
    layout_.addWidget(&tree_);
    layout_.addWidget(&buttons_);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(&tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
    resize(360, 420);
    AddDrives();
}

QString FolderBrowserDialog::DriveCaption(const std::string& root, unsigned type) {
    // As the shell names drives: the volume's label, else its kind, then the letter.
    std::string label;
    // The call's result is not looked at: an empty label, for whatever reason, leads to the name
    // of the drive's kind.
    api_.GetVolumeInformationA(root, label);
    QString name = ToQString(label);
    if (name.isEmpty()) {
        switch (type) {
            case DRIVE_REMOVABLE: name = QStringLiteral("Removable Disk"); break;
            case DRIVE_REMOTE: name = QStringLiteral("Network Drive"); break;
            case DRIVE_CDROM: name = QStringLiteral("CD Drive"); break;
            case DRIVE_RAMDISK: name = QStringLiteral("RAM Disk"); break;
            default: name = QStringLiteral("Local Disk"); break;
        }
    }
    // The first two characters of the root are the letter and colon: "E:\" with the label CARD
    // gives "CARD (E:)".
    return name + QStringLiteral(" (") + ToQString(root.substr(0, 2)) + QStringLiteral(")");
}

void FolderBrowserDialog::AddDrives() {
    for (const auto& root : LogicalDriveRoots(api_)) {
        const unsigned type = api_.GetDriveTypeA(root);
        QTreeWidgetItem* drive = AddItem(nullptr, root, true);
        // Replaces the text AddItem took from the path; the folder icon is likewise replaced
        // below.
        drive->setText(0, DriveCaption(root, type));
        const auto icon = type == DRIVE_REMOVABLE ? QStyle::SP_DriveFDIcon
                          : type == DRIVE_REMOTE  ? QStyle::SP_DriveNetIcon
                          : type == DRIVE_CDROM   ? QStyle::SP_DriveCDIcon
                                                  : QStyle::SP_DriveHDIcon;
        drive->setIcon(0, style()->standardIcon(icon));
    }
}

QTreeWidgetItem* FolderBrowserDialog::AddItem(QTreeWidgetItem* parent, const std::string& path, bool folder) {
    auto item = std::make_unique<QTreeWidgetItem>();
    item->setText(0, ToQString(GetFileName(path)));
    item->setData(0, kPathRole, QByteArray::fromStdString(path));
    item->setIcon(0, style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    // The expand arrow is shown before the children are known, since without it an unread folder
    // could not be expanded and so would not be filled.
    item->setChildIndicatorPolicy(folder ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
    QTreeWidgetItem* added = item.get();
    // The tree owns its items from here on.
    if (parent) {
        parent->addChild(item.release());
    } else {
        tree_.addTopLevelItem(item.release());
    }
    return added;
}

void FolderBrowserDialog::Fill(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool()) return;
    // Marked before the reading, so that neither a second expansion adds the children twice nor a
    // folder that failed is tried again. Its contents thus stay as first read while the dialog
    // lives.
    item->setData(0, kFilledRole, true);
    try {
        const auto folder = fso_.GetFolder(PathOf(item));
        for (const auto& sub : folder->SubFolders()) {
            if (Listed(sub.Path)) AddItem(item, sub.Path, true);
        }
        if (includeFiles_) {
            for (const auto& file : folder->Files()) {
                if (Listed(file.Path)) AddItem(item, file.Path, false);
            }
        }
    } catch (const std::exception&) {
        // A folder that cannot be listed shows no children.
    }
    // The arrow was a promise made by AddItem; it is taken back for a folder that turned out to
    // have nothing to list.
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

bool FolderBrowserDialog::Listed(const std::string& path) {
    const std::uint32_t attributes = api_.GetFileAttributesA(path);
    // The invalid value has to be ruled out first, because it has all bits set and is no set of
    // attributes. An entry whose attributes cannot be read is left out.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

bool FolderBrowserDialog::Select(const std::string& path) {
    // A path without a drive letter, such as a network path, leaves the current item as it was.
    if (path.size() < 2 || path[1] != ':') return false;
    QTreeWidgetItem* current = nullptr;
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) {
        if (EqualsIgnoringCase(PathOf(tree_.topLevelItem(i)).substr(0, 2), path.substr(0, 2)))
            current = tree_.topLevelItem(i);
    }
    if (!current) return false;
    // Skips "E:\". For "E:\Music\Jazz" the loop takes "Music" from 3 to 8, then "Jazz" from 9 to
    // 13. For a bare "E:" or "E:\" it does not run, and the drive itself is selected.
    std::size_t start = 3;
    while (start < path.size()) {
        auto end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        // The children must be read before they can be searched; the expansion further down calls
        // Fill again, which returns at once.
        Fill(current);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < current->childCount() && !next; ++i) {
            if (EqualsIgnoringCase(GetFileName(PathOf(current->child(i))), name)) next = current->child(i);
        }
        // The deepest folder found is still selected below, though the result is then false.
        if (!next) break;
        current->setExpanded(true);
        current = next;
    }
    tree_.setCurrentItem(current);
    tree_.scrollToItem(current);
    // Both sides get a trailing backslash, so "E:\Music" and "E:\Music\" count as the same folder.
    return EqualsIgnoringCase(WithTrailingBackslash(PathOf(current)), WithTrailingBackslash(path));
}

std::string FolderBrowserDialog::ChosenPath() const {
    const QTreeWidgetItem* item = tree_.currentItem();
    return item ? PathOf(item) : std::string{};
}

}  // namespace velbrook
