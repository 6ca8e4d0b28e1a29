#include "platform/linux/LinuxDestinationHold.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "common/PathText.h"
#include "platform/DestinationTexts.h"
#include "platform/linux/FolderEntries.h"
#include "platform/linux/LinuxByteFile.h"
#include "platform/linux/LinuxFailure.h"

namespace velbrook {

namespace {

[[noreturn]] void Gone(const Drive& drive) {
    throw FileError(
        std::string(1, drive.letter) + ": is no longer the disk the run started on; it was taken out or replaced",
        FailureScope::Card);
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error,
                       FailureScope scope = FailureScope::Card) {
    throw CardError(what, path, error, scope);
}

constexpr mode_t kMadeWith = 0644;

std::string TemporaryName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string name = ".velbrook-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    return name + ".tmp";
}

}  // namespace

LinuxDestinationHold::LinuxDestinationHold(LiveDriveTable& drives, const std::string& folder, mode_t umask)
    : drives_(drives), umask_(umask), folderText_(WithTrailingBackslash(folder)) {
    const DriveTable& table = drives.Refresh();
    const auto host = table.ToHost(folder);
    const Drive* drive = folder.empty() ? nullptr : table.Find(folder[0]);
    if (!host || !drive) throw DestinationRefused(kDestinationMissing);
    drive_ = *drive;
    struct stat root {};
    struct stat target {};
    folder_ = UniqueFd(::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    root_ = UniqueFd(::open(drive_.hostRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_ || !root_ || ::fstat(folder_.Get(), &target) != 0 || ::fstat(root_.Get(), &root) != 0) {
        throw DestinationRefused(kDestinationMissing);
    }
    // A link inside the card may lead to a folder on another disk: deleting
    // and copying there would touch that disk and outgrow the card's free space.
    if (target.st_dev != root.st_dev) throw DestinationRefused(kDestinationOffTheDisk);
    // The card's root, not the folder: two runs in folders of one card would
    // take each other's unfinished copies for leftovers.
    if (::flock(root_.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw DestinationRefused(kDestinationBusy);
        throw DestinationRefused(std::string("The destination folder cannot be locked: ") + std::strerror(errno));
    }
    device_ = root.st_dev;
    struct statfs kind {};
    writesEntriesWithTheFile_ = ::fstatfs(folder_.Get(), &kind) == 0 && kind.f_type == MSDOS_SUPER_MAGIC;
    drives_.Hold(drive_);
    checkedGeneration_ = drives_.Generation();
}

LinuxDestinationHold::~LinuxDestinationHold() { drives_.Release(drive_.letter); }

void LinuxDestinationHold::Verify() {
    const Drive* now = drives_.Refresh().Find(drive_.letter);
    if (!now || now->hostRoot != drive_.hostRoot) Gone(drive_);
    if (drives_.Generation() == checkedGeneration_) return;
    struct stat root {};
    if (::stat(drive_.hostRoot.c_str(), &root) != 0 || root.st_dev != device_) Gone(drive_);
    checkedGeneration_ = drives_.Generation();
}

LinuxDestinationHold::Place LinuxDestinationHold::PlaceOf(const std::string& path) const {
    auto names = NamesBelow(path, folderText_);
    if (!names) {
        throw FileError("The path " + path + " is no plain path inside the destination folder " + folderText_,
                        FailureScope::Card);
    }
    Place place{std::move(*names), {}};
    place.name = std::move(place.folders.back());
    place.folders.pop_back();
    return place;
}

std::string LinuxDestinationHold::TextOf(const std::vector<std::string>& folders, std::size_t count) const {
    std::string text = folderText_;
    for (std::size_t i = 0; i < count; ++i) text += folders[i] + (i + 1 < count ? "\\" : "");
    const bool root = folderText_.size() == 3;  // "E:\"
    return count == 0 && !root ? text.substr(0, text.size() - 1) : text;
}

LinuxDestinationHold::Reached LinuxDestinationHold::Walk(const std::vector<std::string>& folders) {
    if (folders.empty()) return Reached(folder_.Get());
    // Every copy is written there and renamed from there: one walk for the run.
    const bool staging = folders.size() == 1 && folders[0] == kStagingFolder;
    if (staging && staging_) return Reached(staging_.Get());
    UniqueFd at;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const int from = i == 0 ? folder_.Get() : at.Get();
        const std::string text = TextOf(folders, i + 1);
        struct stat info {};
        if (::fstatat(from, folders[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) Fail("Cannot open", text, errno);
        if (S_ISLNK(info.st_mode)) throw DestinationRefused(FolderIsALink(text));
        if (!S_ISDIR(info.st_mode)) throw DestinationRefused(NotAFolder(text));
        UniqueFd next(::openat(from, folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // Looked at again once open: the entry may have been swapped in between.
        if (!next || ::fstat(next.Get(), &info) != 0) {
            if (errno == ELOOP || errno == ENOTDIR) throw DestinationRefused(FolderIsALink(text));
            Fail("Cannot open", text, errno);
        }
        if (info.st_dev != device_) throw DestinationRefused(FolderOnAnotherDisk(text));
        at = std::move(next);
    }
    if (!staging) return Reached(std::move(at));
    staging_ = std::move(at);
    return Reached(staging_.Get());
}

std::vector<std::string> LinuxDestinationHold::FoldersOf(const std::string& folder) const {
    if (WithTrailingBackslash(folder) == folderText_) return {};
    Place place = PlaceOf(folder);
    place.folders.push_back(std::move(place.name));
    return std::move(place.folders);
}

FolderListing LinuxDestinationHold::ListFolder(const std::string& folder) {
    const Reached at = Walk(FoldersOf(folder));
    FolderListing listing;
    if (!ReadFolderEntries(at.Get(), listing)) Fail("Cannot list the folder", folder, errno);
    return listing;
}

void LinuxDestinationHold::MakeFolder(const std::string& folder) {
    const Place place = PlaceOf(folder);
    const Reached at = Walk(place.folders);
    if (::mkdirat(at.Get(), place.name.c_str(), 0777) != 0 && errno != EEXIST) {
        Fail("Cannot make the folder", folder, errno);
    }
    // One that was there already must be a folder of the card's own.
    Walk(FoldersOf(folder));
}

bool LinuxDestinationHold::RemoveEmptyFolder(const std::string& folder) {
    const Place place = PlaceOf(folder);
    const Reached at = Walk(place.folders);
    if (::unlinkat(at.Get(), place.name.c_str(), AT_REMOVEDIR) != 0) return false;
    if (place.folders.empty() && place.name == kStagingFolder) staging_.Reset();
    return true;
}

std::unique_ptr<ByteFile> LinuxDestinationHold::CreateTemporaryBeside(const std::string& beside) {
    const Place place = PlaceOf(beside);
    const Reached at = Walk(place.folders);
    const std::string prefix = place.folders.empty() ? folderText_ : TextOf(place.folders, place.folders.size()) + "\\";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName();
        // Made as cp makes a file of the usual permissions, less the umask.
        UniqueFd fd(::openat(at.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kMadeWith));
        if (fd) return std::make_unique<LinuxByteFile>(std::move(fd), prefix + name, true, umask_, kMadeWith & ~umask_);
        if (errno != EEXIST) break;
    }
    const int error = errno;
    // The room check found room for the song: what is full is the folder's table of entries.
    if (error == ENOSPC) {
        throw FileError(
            "The folder " + TextOf(place.folders, place.folders.size()) + " on the card can take no more files",
            FailureScope::Card, FailureCause::FolderFull);
    }
    // The name tried is the run's own: one refused says nothing of the song's.
    Fail("Cannot create a file beside", beside, error, error == EINVAL ? FailureScope::Card : CardScopeOf(error));
}

bool LinuxDestinationHold::DeleteFileA(const std::string& path) {
    try {
        const Place place = PlaceOf(path);
        const Reached at = Walk(place.folders);
        return ::unlinkat(at.Get(), place.name.c_str(), 0) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<ByteFile> LinuxDestinationHold::OpenFile(const std::string& path) {
    const Place place = PlaceOf(path);
    const Reached at = Walk(place.folders);
    UniqueFd fd(::openat(at.Get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.Get(), &info) != 0) Fail("Cannot open", path, errno, FailureScope::CardFile);
    if (!S_ISREG(info.st_mode) || info.st_dev != device_) Fail("Cannot open", path, EINVAL, FailureScope::CardFile);
    return std::make_unique<LinuxByteFile>(std::move(fd), path, false);
}

bool LinuxDestinationHold::RemoveFile(const std::string& path) {
    const Place place = PlaceOf(path);
    const Reached at = Walk(place.folders);
    if (::unlinkat(at.Get(), place.name.c_str(), 0) == 0) return true;
    if (errno == ENOENT) return false;
    Fail("Cannot delete", path, errno, FailureScope::Card);
}

void LinuxDestinationHold::PutInPlace(const std::string& from, const std::string& to) {
    const Place source = PlaceOf(from);
    const Place target = PlaceOf(to);
    const Reached fromAt = Walk(source.folders);
    const Reached at = Walk(target.folders);
    Rename(fromAt.Get(), source.name, at.Get(), target.name, to);
}

void LinuxDestinationHold::MoveAll(const std::string& fromFolder, const std::string& toFolder,
                                   const std::vector<std::string>& names, const MoveStep& step) {
    const auto folderOf = [this](const std::string& text) {
        return text.ends_with('\\') && text != folderText_ ? text.substr(0, text.size() - 1) : text;
    };
    const Reached fromAt = Walk(FoldersOf(folderOf(fromFolder)));
    const Reached at = Walk(FoldersOf(folderOf(toFolder)));
    for (std::size_t i = 0; i < names.size(); ++i) {
        try {
            Rename(fromAt.Get(), names[i], at.Get(), names[i], toFolder + names[i]);
        } catch (const FileError& error) {
            if (!error.OnlyThisFile()) throw;
            if (!step(i, &error)) return;
            continue;
        }
        if (!step(i, nullptr)) return;
    }
}

void LinuxDestinationHold::Rename(int fromAt, const std::string& fromName, int toAt, const std::string& toName,
                                  const std::string& to) {
    const char* temporary = fromName.c_str();
    const char* name = toName.c_str();
    struct stat info {};
    int result = -1;
    if (!noReplaceFlagRefused_) result = ::renameat2(fromAt, temporary, toAt, name, RENAME_NOREPLACE);
    if (noReplaceFlagRefused_ || (result != 0 && errno == EINVAL)) {
        if (::fstatat(toAt, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
        } else {
            // A driver that knows no such flag (FUSE ones): the name was free a
            // moment ago, and no other run works on this card.
            result = ::renameat(fromAt, temporary, toAt, name);
            if (result == 0) noReplaceFlagRefused_ = true;
        }
    }
    if (result == 0) {
        if (writesEntriesWithTheFile_) WriteEntry(toAt, name, to);
        return;
    }
    const int error = errno;
    if (error == EEXIST || error == ENOTEMPTY || error == EISDIR) {
        throw FileError("The name is taken on the card: " + to, FailureScope::CardFile, FailureCause::NameTaken);
    }
    // The copy's bytes are on the card: what is full is the folder's table of entries (a FAT16 root).
    if (error == ENOSPC) {
        std::string folder = to.substr(0, to.find_last_of('\\'));
        if (folder.size() == 2) folder += '\\';  // "E:" is the root "E:\"
        throw FileError("The folder " + folder + " on the card can take no more files", FailureScope::Card,
                        FailureCause::FolderFull);
    }
    // Some card file systems answer a name they cannot hold with "no such
    // file"; while the copy itself is still there, only this name failed.
    const bool copyStillThere = ::fstatat(fromAt, temporary, &info, AT_SYMLINK_NOFOLLOW) == 0;
    Fail("Cannot put the copy in place as", to, error,
         error == ENOENT && copyStillThere ? FailureScope::CardFile : CardScopeOf(error));
}

void LinuxDestinationHold::WriteEntry(int folder, const char* name, const std::string& path) {
    // vfat writes a renamed file's entry with no size and no clusters until
    // the file itself is written back: a card pulled before that holds an
    // empty song under the song's name.
    UniqueFd file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file || ::fsync(file.Get()) != 0 || ::fsync(folder) != 0) Fail("Cannot write the entry of", path, errno);
}

void LinuxDestinationHold::FlushToDisk(const std::string& lastCopy) {
    // syncfs does not reach a driver that runs in user space (FUSE, as
    // exfat-fuse); an fsync of a file and of the folder does.
    if (::syncfs(folder_.Get()) != 0 || ::fsync(folder_.Get()) != 0) {
        throw FileError(std::string("Cannot write the cached data of the destination: ") + std::strerror(errno),
                        FailureScope::Card);
    }
    if (lastCopy.empty()) return;
    UniqueFd file;
    try {
        const Place place = PlaceOf(lastCopy);
        const Reached at = Walk(place.folders);
        file = UniqueFd(::openat(at.Get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    } catch (const std::exception&) {
        return;
    }
    if (!file) return;  // replaced or deleted since; the folder's flush above covers its entry
    if (::fsync(file.Get()) != 0) {
        Fail("Cannot write the cached data of", lastCopy, errno);
    }
}

}  // namespace velbrook
