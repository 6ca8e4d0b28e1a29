#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/WindowsApi.h"
#include "platform/linux/LiveDriveTable.h"
#include "platform/linux/UniqueFd.h"

namespace velbrook {

// A destination folder held for one run on Linux: its drive letter is held in
// the drive table, the card's root folder carries an exclusive flock (one run
// per card, and nothing is written to the card for it), and the disk's device
// number is remembered. Every change on the card starts from the folder's own
// descriptor and walks one folder at a time, refusing links and other disks.
class LinuxDestinationHold : public DestinationHold {
public:
    // Throws DestinationRefused.
    LinuxDestinationHold(LiveDriveTable& drives, const std::string& folder, mode_t umask);
    LinuxDestinationHold(const LinuxDestinationHold&) = delete;
    LinuxDestinationHold& operator=(const LinuxDestinationHold&) = delete;
    ~LinuxDestinationHold() override;

    void Verify() override;
    void FlushToDisk(const std::string& lastCopy) override;
    FolderListing ListFolder(const std::string& folder) override;
    void MakeFolder(const std::string& folder) override;
    bool RemoveEmptyFolder(const std::string& folder) override;
    std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override;
    bool DeleteFileA(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    std::unique_ptr<ByteFile> OpenFile(const std::string& path) override;
    void PutInPlace(const std::string& from, const std::string& to) override;
    // Walks to each folder once for all the moves.
    void MoveAll(const std::string& fromFolder, const std::string& toFolder, const std::vector<std::string>& names,
                 const MoveStep& step) override;
    // A rename and a new copy share only the folders the hold keeps open.
    bool PlacesWhileWriting() const override { return true; }

private:
    // A folder reached on the card: one the hold keeps open, or one opened for the caller.
    class Reached {
    public:
        explicit Reached(int kept) : fd_(kept) {}
        explicit Reached(UniqueFd opened) : fd_(opened.Get()), opened_(std::move(opened)) {}
        int Get() const { return fd_; }

    private:
        int fd_;
        UniqueFd opened_;
    };
    // A path text below the held folder, split into its folders and its last name.
    struct Place {
        std::vector<std::string> folders;
        std::string name;
    };
    // Throws FileError (not per file) for a path outside the held folder.
    Place PlaceOf(const std::string& path) const;
    // The folder reached from the held one through `folders`; throws
    // DestinationRefused for a link, another disk or no folder on the way.
    // The staging folder, the run's own, is walked to once and kept open.
    Reached Walk(const std::vector<std::string>& folders);
    // The folders from the held one to `folder`, which is the held folder or lies inside it.
    std::vector<std::string> FoldersOf(const std::string& folder) const;
    // Renames `fromName` in the folder `fromAt` to `toName` in `toAt`, replacing nothing;
    // `to` is the target's path text, for the messages.
    void Rename(int fromAt, const std::string& fromName, int toAt, const std::string& toName, const std::string& to);
    // Writes a file's folder entry, size and clusters with it, onto the card.
    void WriteEntry(int folder, const char* name, const std::string& path);
    // The path text of the first `count` folders of a place.
    std::string TextOf(const std::vector<std::string>& folders, std::size_t count) const;

    LiveDriveTable& drives_;
    Drive drive_;
    dev_t device_ = 0;
    mode_t umask_ = 022;
    // FAT (the kernel's vfat): each name put in place is written out at once, with its file.
    bool writesEntriesWithTheFile_ = false;
    // The driver refuses renameat2's flags (FUSE ones): a look before each rename instead.
    std::atomic<bool> noReplaceFlagRefused_ = false;
    // The drive table as last checked; while it is unchanged no mount came or went.
    std::uint64_t checkedGeneration_ = 0;
    std::string folderText_;  // ends in a backslash
    UniqueFd root_;
    UniqueFd folder_;
    UniqueFd staging_;
};

}  // namespace velbrook
