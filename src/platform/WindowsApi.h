#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ByteFile.h"
#include "platform/FileError.h"
#include "scripting/FileSystemObject.h"

namespace velbrook {

enum DriveType : unsigned {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

// The counts GetDiskFreeSpaceA fills; 64-bit so that large disks are not wrapped.
struct DiskFreeSpace {
    std::int64_t sectorsPerCluster = 0;
    std::int64_t bytesPerSector = 0;
    std::int64_t numberOfFreeClusters = 0;
};

constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr std::uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr std::uint32_t kLocaleJapanese = 1041;

// FAT keeps a file's length in 32 bits.
constexpr std::int64_t kLargestFatFile = 0xFFFFFFFFll;

// Why a destination cannot be held for a run; the text is for the user.
struct DestinationRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where files are written under a temporary name, then named or removed.
class FilePlacement {
public:
    virtual ~FilePlacement() = default;
    // A new, empty file under a temporary name in the folder of `beside`,
    // whose name ends in neither .mp3 nor .wma.
    virtual std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) = 0;
    // Removes a file; false when it could not be removed.
    virtual bool DeleteFileA(const std::string& path) = 0;
    // Gives a finished temporary file its name, in its folder or another of
    // the same disk. Whether a file of that name is replaced is the
    // placement's own rule; where it is not, the FileError is of this card
    // file, its cause NameTaken; a folder that can take no more entries is a
    // FileError of cause FolderFull.
    virtual void PutInPlace(const std::string& from, const std::string& to) = 0;
};

// A destination folder held for one run: resolved once to its disk, locked so
// that no second run works on that disk, and kept to that very disk.
// Everything the run changes on the card goes through the hold: each path
// text must lie inside the held folder, is reached from the held folder
// itself, through no link and onto no other disk, and nothing is replaced
// when put in place. Released when destroyed.
class DestinationHold : public FilePlacement {
public:
    // Throws FileError (of the card) when the disk is no longer the one held.
    virtual void Verify() = 0;
    // Puts every finished copy on the disk itself, data and folder entries,
    // also where the disk's driver runs in user space. `lastCopy` is the path
    // text of the last file written, or empty. Throws FileError on failure.
    virtual void FlushToDisk(const std::string& lastCopy) = 0;
    // The entries of the held folder or of a folder inside it. Throws
    // DestinationRefused, naming the folder, when it is a link, lies on
    // another disk or is no folder; FileError when it cannot be read.
    virtual FolderListing ListFolder(const std::string& folder) = 0;
    // Makes a folder inside the held folder; one already there is kept. Throws
    // as ListFolder does, and FileError (of the card) when it cannot be made.
    virtual void MakeFolder(const std::string& folder) = 0;
    // Removes an empty folder inside the held folder; false when it was not removed.
    virtual bool RemoveEmptyFolder(const std::string& folder) = 0;
    // A file inside the held folder, open for reading. Throws FileError (of
    // the card file) when there is none, as ListFolder does for its way.
    virtual std::unique_ptr<ByteFile> OpenFile(const std::string& path) = 0;
    // Removes a file inside the held folder; false when no file of that name
    // was there. Throws FileError (of the card), with the system's reason,
    // when the file stays.
    virtual bool RemoveFile(const std::string& path) = 0;

    // Where putting a copy in place sends it anew (a phone), each copy sent is
    // then read back and compared, as Verify copies asks.
    virtual void ReadBackWhenPlaced() {}
    // Why files already there cannot be moved on this destination; none where they can.
    virtual std::optional<std::string> WhyNoMoves() const { return std::nullopt; }
    // True when flushing and putting copies in place may run on a thread of
    // their own while the run writes the next copies through this hold.
    virtual bool PlacesWhileWriting() const { return false; }

    // Told after each file of MoveAll: its failure of its own, or null when it
    // moved. False ends the moves there.
    using MoveStep = std::function<bool(std::size_t index, const FileError* failure)>;
    // Moves files, name for name, from one folder of the held card into another
    // (path texts ending in a backslash), in the order given, each as
    // PutInPlace moves it. A backend may reach the two folders once for all of
    // them. A failure of one file goes to `step`; a failure of the card throws.
    virtual void MoveAll(const std::string& fromFolder, const std::string& toFolder,
                         const std::vector<std::string>& names, const MoveStep& step) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            try {
                PutInPlace(fromFolder + names[i], toFolder + names[i]);
            } catch (const FileError& error) {
                if (!error.OnlyThisFile()) throw;
                if (!step(i, &error)) return;
                continue;
            }
            if (!step(i, nullptr)) return;
        }
    }
};

// The name a copy carries while it is written, as a wildcard pattern: players
// and the destination survey pass it over, and a later survey removes it.
constexpr const char* kTemporaryCopyPattern = ".velbrook-??????.tmp";
// The folder in the destination where a run writes its copies: renamed into
// their folders in the order they were written, FAT and exFAT list them in
// that order, the order players that play in directory order keep. A run
// removes it at its end, and a later survey what a killed run left there.
constexpr const char* kStagingFolder = ".velbrook-incoming";

// The kernel and file functions the program calls, with Windows path texts
// ("E:\Music\a.mp3") in and out. A host backend maps them onto its system.
// PutInPlace replaces a file of the name given.
class WindowsApi : public FilePlacement {
public:
    // Answers for a drive root only ("E:" or "E:\"); anything else is DRIVE_NO_ROOT_DIR.
    virtual unsigned GetDriveTypeA(const std::string& root) = 0;
    // Fills the counts for a drive root; false when the root names no drive.
    virtual bool GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) = 0;
    virtual std::uint32_t GetUserDefaultLCID() = 0;
    // One bit per drive letter: bit 0 for A:, bit 2 for C: ...
    virtual std::uint32_t GetLogicalDrives() = 0;
    // The volume label of a drive root, empty when it has none; false when the root names no drive.
    virtual bool GetVolumeInformationA(const std::string& root, std::string& label) = 0;
    // What tells this very disk from others across runs: its file system's
    // UUID (serial number), or where it has none, its label and size. Empty
    // when the root names no drive.
    virtual std::string VolumeIdentity(const std::string& root) = 0;
    // True when the drive's file system refuses the names FAT and exFAT refuse
    // (" * : < > ? \ |, control characters, trailing dots): FAT, exFAT, NTFS.
    virtual bool KeepsWindowsNameRules(const std::string& root) = 0;
    // The largest file the drive's file system holds, in bytes: 4 GiB less
    // one on FAT; 0 where there is no such limit.
    virtual std::int64_t LargestFileBytes(const std::string& root) = 0;
    // The drive's file system as Windows names it ("FAT16", "FAT32", "exFAT",
    // "NTFS"), "FAT" for a FAT of a width that cannot be told; empty when it
    // cannot be told at all or the root names no drive.
    virtual std::string FileSystemName(const std::string& root) = 0;
    // FILE_ATTRIBUTE_* of a file or folder; hidden and system ones are left out of the
    // folder browser. INVALID_FILE_ATTRIBUTES when there is nothing at the path.
    virtual std::uint32_t GetFileAttributesA(const std::string& path) = 0;
    // The text as the drive table writes the place it names: a folder on a
    // card reached through C: reads as the card's letter (C:\media\CARD\Music
    // reads E:\Music). The text itself when no drive holds it.
    virtual std::string NormalizePathText(const std::string& text) = 0;

    // The folder that holds the program's own file, as a path text.
    virtual std::string ProgramFolder() = 0;
    // The program's own file name without its folder and without a Windows extension.
    virtual std::string ProgramBaseName() = 0;

    // Byte length of the text in the code page the functions take (UTF-8 here).
    virtual std::size_t AnsiLength(const std::string& text) = 0;
    // The directory lookup for ordinary files: true for a plain, visible file.
    virtual bool FindOrdinaryFile(const std::string& path) = 0;
    // Throws FileError when the length cannot be read.
    virtual std::int64_t FileLength(const std::string& path) = 0;

    // Byte access. Every failure throws FileError.
    virtual std::unique_ptr<ByteFile> OpenForReading(const std::string& path) = 0;

    // Holds a destination folder for a run. Throws DestinationRefused when
    // the folder is missing, leads off its drive's disk, or another run holds its disk.
    virtual std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) = 0;
    // True when the folder `inner` is the folder `outer` or lies inside it,
    // by the identity of the folders themselves (a link or a second mount of
    // a folder leads to the same one); false when either cannot be resolved.
    virtual bool IsSameOrInside(const std::string& inner, const std::string& outer) = 0;
};

}  // namespace velbrook
