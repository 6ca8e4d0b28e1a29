/*
 * Lets a run copy into a folder on a phone as if it were a drive folder. New copies are first
 * written to a spool folder on this computer under a text path beside their target, and PutInPlace
 * then sends them whole to the phone. Text paths become object ids through Walk, and both ids and
 * folder listings are cached, so code that changes the phone has to change the caches with it. A
 * send is recorded before it starts and struck from the record once it is confirmed or its remains
 * are gone. What an earlier run left in that record is hidden from listings and deleted by
 * BeforeChange ahead of the first change.
 */
#include "platform/linux/mtp/PhoneDestinationHold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/LetterCase.h"
#include "common/PathText.h"
#include "platform/DestinationTexts.h"
#include "platform/linux/LinuxByteFile.h"

namespace velbrook {

namespace {

// Joins the first `count` names: Music, Rock and Live with a count of 2 give "Music\Rock", without
// a backslash at either end.
std::string Joined(const std::vector<std::string>& names, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && i < names.size(); ++i) text += (i ? "\\" : "") + names[i];
    return text;
}

// Key of the folder id cache. Folding makes "MUSIC" and "Music" one key, in line with Named, which
// ignores case too.
std::string FoldedKey(const std::vector<std::string>& names, std::size_t count) {
    return FoldCase(Joined(names, count));
}

// The bytes of two open files from their starts, compared.
bool SameBytes(int a, int b, std::uint64_t size) {
    std::array<char, 1 << 16> left{};
    std::array<char, 1 << 16> right{};
    // Goes by blocks of 65536 bytes: a size of 100000 takes one block of 65536 and one of 34464. A
    // size of 0 is equal without reading.
    for (std::uint64_t at = 0; at < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left.size(), size - at));
        // pread takes its own offset, so it does not matter where a download or an earlier read
        // left the file's position.
        const ssize_t gotLeft = ::pread(a, left.data(), want, static_cast<off_t>(at));
        const ssize_t gotRight = ::pread(b, right.data(), want, static_cast<off_t>(at));
        // A file that ends before `size`, a read error and unequal read lengths all count as a
        // difference.
        if (gotLeft <= 0 || gotLeft != gotRight || std::memcmp(left.data(), right.data(), gotLeft) != 0) return false;
        at += static_cast<std::uint64_t>(gotLeft);
    }
    return true;
}

// The names from `folder` (ending in a backslash) down to `path`: none for
// the folder itself, nullopt for a path outside it.
std::optional<std::vector<std::string>> Below(std::string path, const std::string& folder) {
    while (path.size() > folder.size() && path.back() == '\\') path.pop_back();
    // With the folder "E:\Music\", both "E:\Music" and "E:\Music\" give no names, while
    // "E:\Music\Rock\" gives just Rock.
    if (WithTrailingBackslash(path) == folder) return std::vector<std::string>{};
    return NamesBelow(path, folder);
}

}  // namespace

// The checks that need nothing on disk come first and the spool folder last, so a refused
// destination leaves no folder of its own behind.
PhoneDestinationHold::PhoneDestinationHold(const PhoneStorage& phone, const std::string& folder,
                                           const std::string& recordFolder, const std::string& spoolFolder,
                                           std::function<void()> released)
    : device_(phone.device),
      storage_(phone.storage.id),
      letter_(phone.letter),
      folderText_(WithTrailingBackslash(folder)),
      root_(DriveRootOf(phone.letter)),
      record_(recordFolder, phone.device->Serial()) {
    if (phone.storage.readOnly) {
        throw DestinationRefused("The phone's storage " + phone.storage.description +
                                 " is read-only: nothing can be copied to it.");
    }
    // NamesOf dereferences this same result unchecked, so the check has to stay ahead of the first
    // Walk.
    if (!Below(folderText_, root_)) throw DestinationRefused(kDestinationMissing);
    try {
        // Called without making folders: the destination has to exist already. The ids found on
        // the way stay cached for the run.
        Walk(NamesOf(folderText_), false);
    } catch (const MtpFailure& failure) {
        throw DestinationRefused(std::string(kDestinationMissing) + " " + failure.what());
    } catch (const FileError&) {
        throw DestinationRefused(kDestinationMissing);
    }
    std::error_code error;
    // The error is not looked at, because mkdtemp below fails when the folder is missing and
    // supplies the reason.
    std::filesystem::create_directories(spoolFolder, error);
    std::string pattern = spoolFolder + "/run-XXXXXX";
    // mkdtemp replaces the X's inside `pattern`, so the run gets a folder that no other run
    // shares.
    if (!::mkdtemp(pattern.data())) {
        throw DestinationRefused("The copies for the phone cannot be written on this computer in " + spoolFolder +
                                 ": " + std::strerror(errno));
    }
    spool_ = pattern;
    // Stored last: a constructor that throws runs no destructor, so the callback is not called for
    // a hold that never came to be.
    released_ = std::move(released);
}

// Drops copies that were never sent along with the spool. The error code overload keeps the
// removal from throwing out of a destructor, and the callback comes once the spool has been dealt
// with.
PhoneDestinationHold::~PhoneDestinationHold() {
    std::error_code error;
    std::filesystem::remove_all(spool_, error);
    if (released_) released_();
}

std::int64_t PhoneDestinationHold::WaitingClusters(std::int64_t clusterBytes) const {
    std::int64_t clusters = 0;
    for (const auto& [text, host] : spooled_) {
        struct stat info {};
        // Rounded up file by file, since files do not share clusters: with clusters of 4096, a
        // copy of 10000 bytes counts 3 and two copies of 1 byte count 2. `clusterBytes` must be
        // above zero.
        if (::stat(host.c_str(), &info) == 0) clusters += (info.st_size + clusterBytes - 1) / clusterBytes;
    }
    return clusters;
}

// Names counted from the top of the storage, not from the destination: for the destination
// "E:\Music\", the path "E:\Music\Rock\a.mp3" gives Music, Rock and a.mp3. A path outside the
// destination throws.
std::vector<std::string> PhoneDestinationHold::NamesOf(const std::string& path) const {
    const auto below = Below(path, folderText_);
    if (!below) throw FileError(path + " is not inside the destination folder " + folderText_, FailureScope::Card);
    std::vector<std::string> names = *Below(folderText_, root_);
    names.insert(names.end(), below->begin(), below->end());
    return names;
}

// True for the staging folder and for anything under it. That folder is not made on the phone; the
// spool plays its part.
bool PhoneDestinationHold::InStaging(const std::string& path) const {
    const auto below = Below(path, folderText_);
    return below && !below->empty() && (*below)[0] == kStagingFolder;
}

// When the phone is gone, the caller's scope is overruled by Card, since no other file could
// succeed either. Otherwise the scope passes through.
[[noreturn]] void PhoneDestinationHold::Failed(const MtpFailure& failure, const std::string& path, FailureScope scope) {
    if (failure.gone) {
        throw FileError(std::string(1, letter_) +
                            ": is no longer the phone the run started on; it was unplugged or stopped answering (" +
                            failure.what() + ")",
                        FailureScope::Card);
    }
    throw FileError(path + ": " + failure.what(), scope);
}

// Lists a folder at its first use and answers from the cache until the entry is erased. Callers
// get the cached vector itself and edit it after a change. A listing that throws caches nothing.
std::vector<MtpEntry>& PhoneDestinationHold::Entries(std::uint32_t folder) {
    auto found = entries_.find(folder);
    if (found == entries_.end()) found = entries_.emplace(folder, device_->List(storage_, folder)).first;
    return found->second;
}

// The result points into the cached listing and is good only until that listing changes, so
// callers copy the id before they delete or erase.
const MtpEntry* PhoneDestinationHold::Named(std::uint32_t folder, const std::string& name) {
    const auto& entries = Entries(folder);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const MtpEntry& entry) { return EqualsIgnoringCase(entry.name, name); });
    return found == entries.end() ? nullptr : &*found;
}

// Follows the names down from the top of the storage and returns the last folder's id; no names
// give kMtpStorageTop. With `make`, missing folders are created on the way, and without it the
// first missing one throws.
std::uint32_t PhoneDestinationHold::Walk(const std::vector<std::string>& folders, bool make) {
    std::uint32_t at = kMtpStorageTop;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string key = FoldedKey(folders, i + 1);
        // Each prefix has its own key, so after Music\Rock a walk to Music\Jazz asks the phone
        // only about Jazz.
        if (const auto known = folders_.find(key); known != folders_.end()) {
            at = known->second;
            continue;
        }
        const std::string text = root_ + Joined(folders, i + 1);
        const MtpEntry* entry = Named(at, folders[i]);
        if (entry && !entry->folder) throw DestinationRefused(NotAFolder(text));
        if (!entry && !make)
            throw FileError("Cannot open " + text + ": there is no such folder on the phone", FailureScope::Card);
        std::uint32_t id = entry ? entry->id : 0;
        if (!entry) {
            id = device_->MakeFolder(folders[i], at, storage_);
            const auto made = device_->Describe(id);
            // A phone may shorten a name it cannot hold: that folder is not the one asked for.
            if (!made || made->name != folders[i]) {
                if (made) device_->Delete(id);
                throw FileError("The phone cannot make the folder " + text, FailureScope::CardFile);
            }
            // The parent's cached listing gains the folder and the folder itself starts with an
            // empty listing, which spares asking for both again.
            Entries(at).push_back(*made);
            entries_[id] = {};
        }
        // Reached only for a folder that was found, or made under exactly the name asked for, so a
        // failed step leaves no wrong id in the cache.
        folders_[key] = id;
        at = id;
    }
    return at;
}

// Compares the storage and the folded path from its top, the same form in which Send records it.
// Once the leftovers are removed the answer is false, so a song sent since under such a name is
// listed.
bool PhoneDestinationHold::IsLeftover(const std::vector<std::string>& folders, const std::string& name) const {
    if (leftoversRemoved_) return false;
    const std::string path = FoldCase(Joined(folders, folders.size()) + (folders.empty() ? "" : "\\") + name);
    const auto& sends = record_.Unconfirmed();
    return std::any_of(sends.begin(), sends.end(), [&](const PhoneSendRecord::Send& send) {
        return send.storage == storage_ && FoldCase(send.path) == path;
    });
}

// Has to run ahead of anything that alters the phone. An MtpFailure leaves the flag unset and the
// record entry in place, so the next change tries again.
void PhoneDestinationHold::BeforeChange() {
    if (leftoversRemoved_) return;
    // Deleted with the run's first change, never by a run that only looks (a dry run, a check).
    const std::vector<PhoneSendRecord::Send> sends = record_.Unconfirmed();
    // The loop goes over a copy, because Ended changes the record meanwhile.
    for (const auto& send : sends) {
        if (send.storage != storage_) continue;
        std::vector<std::string> names;
        // Splits at backslashes: "Music\Rock\a.mp3" gives Music, Rock and a.mp3. There is at least
        // one name even without a backslash, so back() below is valid.
        for (std::size_t start = 0;;) {
            const auto slash = send.path.find('\\', start);
            names.push_back(send.path.substr(start, slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        const std::string name = names.back();
        names.pop_back();
        try {
            const std::uint32_t folder = Walk(names, false);
            // Only a file is deleted; a folder that now has the name is left alone.
            if (const MtpEntry* left = Named(folder, name); left && !left->folder) {
                const std::uint32_t id = left->id;
                device_->Delete(id);
                std::erase_if(Entries(folder), [&](const MtpEntry& entry) { return entry.id == id; });
            }
        } catch (const FileError&) {
            // Its folder is gone, and the partial song with it.
        } catch (const DestinationRefused&) {
        }
        // Also struck when nothing was found under the name, as there is then nothing left to
        // remove.
        record_.Ended(send);
    }
    leftoversRemoved_ = true;
}

void PhoneDestinationHold::Verify() {
    try {
        // Asked of the phone itself, not of a cache, so an unplugged phone or a vanished storage
        // shows here.
        device_->Storage(storage_);
    } catch (const MtpFailure& failure) {
        Failed(failure, root_, FailureScope::Card);
    }
}

void PhoneDestinationHold::FlushToDisk(const std::string&) {
    // Each send is whole on the phone when the phone confirms it.
    Verify();
}

FolderListing PhoneDestinationHold::ListFolder(const std::string& folder) {
    FolderListing listing;
    // Answered from the spool without asking the phone; the text paths are cut to their file
    // names.
    if (InStaging(WithTrailingBackslash(folder))) {
        for (const auto& [text, host] : spooled_) listing.files.push_back(GetFileName(text));
        std::sort(listing.files.begin(), listing.files.end());
        return listing;
    }
    try {
        const std::vector<std::string> names = NamesOf(folder);
        for (const auto& entry : Entries(Walk(names, false))) {
            // What a cut send left is no song of the phone's, though it has a song's name.
            if (!entry.folder && IsLeftover(names, entry.name)) continue;
            (entry.folder ? listing.folders : listing.files).push_back(entry.name);
        }
    } catch (const MtpFailure& failure) {
        Failed(failure, folder, FailureScope::Card);
    }
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

void PhoneDestinationHold::MakeFolder(const std::string& folder) {
    try {
        BeforeChange();
        // The earlier leftovers are removed even when the folder asked for is the staging folder,
        // which needs no making.
        if (InStaging(WithTrailingBackslash(folder))) return;
        // Makes the missing parents as well, one after the other.
        Walk(NamesOf(folder), true);
    } catch (const MtpFailure& failure) {
        Failed(failure, folder, FailureScope::Card);
    }
}

// A failure of whatever kind means false here, so a folder that cannot be removed does not stop
// the caller.
bool PhoneDestinationHold::RemoveEmptyFolder(const std::string& folder) {
    if (InStaging(WithTrailingBackslash(folder))) return true;
    try {
        BeforeChange();
        std::vector<std::string> names = NamesOf(folder);
        const std::uint32_t id = Walk(names, false);
        // Forces a fresh listing: another program may have put something in the folder, and
        // deleting an MTP folder can take its contents along.
        entries_.erase(id);
        if (id == kMtpStorageTop || !Entries(id).empty()) return false;
        device_->Delete(id);
        // The key is built while `names` still ends in the removed folder; afterwards the name is
        // dropped to reach the parent's listing.
        folders_.erase(FoldedKey(names, names.size()));
        entries_.erase(id);
        names.pop_back();
        std::erase_if(Entries(Walk(names, false)), [&](const MtpEntry& entry) { return entry.id == id; });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The bytes go to the spool while the file carries a text path in the folder of `beside`. That
// text is the key by which OpenFile, DeleteFileA and PutInPlace find the copy again.
std::unique_ptr<ByteFile> PhoneDestinationHold::CreateTemporaryBeside(const std::string& beside) {
    std::string host = spool_ + "/.velbrook-XXXXXX.tmp";
    // The 4 is the length of ".tmp", which mkostemps has to leave untouched behind the X's.
    UniqueFd fd(::mkostemps(host.data(), 4, O_CLOEXEC));
    if (!fd) {
        throw FileError(
            "The copy for the phone cannot be written on this computer in " + spool_ + ": " + std::strerror(errno),
            FailureScope::Card);
    }
    const auto slash = beside.rfind('\\');
    // Beside "E:\Music\a.mp3" this gives "E:\Music\" followed by the temporary name. Without a
    // backslash rfind gives npos, npos + 1 wraps to 0, and the name stands alone.
    const std::string text = beside.substr(0, slash + 1) + std::filesystem::path(host).filename().string();
    spooled_[text] = host;
    return std::make_unique<LinuxByteFile>(std::move(fd), text, true);
}

bool PhoneDestinationHold::DeleteFileA(const std::string& path) {
    // Copies still in the spool are unknown to the phone, so they are looked up first, by their
    // exact text.
    if (const auto spooled = spooled_.find(path); spooled != spooled_.end()) {
        ::unlink(spooled->second.c_str());
        spooled_.erase(spooled);
        return true;
    }
    try {
        return RemoveFile(path);
    } catch (const FileError&) {
        return false;
    }
}

bool PhoneDestinationHold::RemoveFile(const std::string& path) {
    try {
        BeforeChange();
        std::vector<std::string> names = NamesOf(path);
        const std::string name = names.back();
        names.pop_back();
        const std::uint32_t folder = Walk(names, false);
        const MtpEntry* entry = Named(folder, name);
        if (!entry || entry->folder) return false;
        // Copied because `entry` points into the listing that the next lines change. The cache is
        // edited only after the phone has deleted the object.
        const std::uint32_t id = entry->id;
        device_->Delete(id);
        std::erase_if(Entries(folder), [&](const MtpEntry& kept) { return kept.id == id; });
        return true;
    } catch (const MtpFailure& failure) {
        Failed(failure, path, FailureScope::Card);
    }
}

std::unique_ptr<ByteFile> PhoneDestinationHold::OpenFile(const std::string& path) {
    if (const auto spooled = spooled_.find(path); spooled != spooled_.end()) {
        // A copy not yet sent is read straight from the spool through a descriptor of its own.
        UniqueFd fd(::open(spooled->second.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) throw FileError("Cannot open " + path + ": " + std::strerror(errno), FailureScope::CardFile);
        return std::make_unique<LinuxByteFile>(std::move(fd), path, true);
    }
    try {
        std::vector<std::string> names = NamesOf(path);
        const std::string name = names.back();
        names.pop_back();
        const MtpEntry* entry = Named(Walk(names, false), name);
        if (!entry || entry->folder) {
            throw FileError("Cannot open " + path + ": there is no such file on the phone", FailureScope::CardFile);
        }
        // Read whole onto the computer: MTP reads objects, not parts of them.
        UniqueFd fd = Scratch();
        if (!fd)
            throw FileError("Cannot read " + path + " on this computer: " + std::strerror(errno), FailureScope::Card);
        device_->Download(entry->id, fd.Get());
        return std::make_unique<LinuxByteFile>(std::move(fd), path, true);
    } catch (const MtpFailure& failure) {
        Failed(failure, path, FailureScope::CardFile);
    }
}

void PhoneDestinationHold::PutInPlace(const std::string& from, const std::string& to) {
    const auto spooled = spooled_.find(from);
    // Only a spooled copy can be put in place. Moving a file already on the phone would need a
    // rename, so the text of WhyNoMoves is the error.
    if (spooled == spooled_.end()) throw FileError(*WhyNoMoves(), FailureScope::Card);
    const std::string host = spooled->second;
    try {
        BeforeChange();
        Send(host, NamesOf(to), to);
    } catch (const MtpFailure& failure) {
        Failed(failure, to, FailureScope::CardFile);
    }
    ::unlink(host.c_str());
    // Reached only after a confirmed send. When Send throws, the spooled copy stays until it is
    // deleted or the hold ends.
    spooled_.erase(from);
}

void PhoneDestinationHold::Send(const std::string& spooled, const std::vector<std::string>& names,
                                const std::string& to) {
    std::vector<std::string> folders = names;
    const std::string name = folders.back();
    folders.pop_back();
    const std::uint32_t folder = Walk(folders, false);
    // Looked at again: another program may have put a file of this name there since the run listed the folder.
    entries_.erase(folder);
    // An existing file is not overwritten. The check also lets the clean-up below treat an object
    // of this name as the send's own.
    if (Named(folder, name)) {
        throw FileError("Cannot send the copy as " + to + ": the name is taken on the phone", FailureScope::CardFile,
                        FailureCause::NameTaken);
    }
    UniqueFd fd(::open(spooled.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.Get(), &info) != 0) {
        throw FileError("The copy for " + to + " is gone from this computer: " + std::strerror(errno),
                        FailureScope::Card);
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const PhoneSendRecord::Send send{storage_, Joined(names, names.size())};
    // Recorded before the first byte goes out, so a run that dies in the middle leaves the next
    // one a note of what to delete.
    record_.Began(send);
    std::uint32_t sent = 0;
    // Nothing partial stays: the object goes at once, or with the next run from the record.
    const auto removeSent = [&] {
        try {
            // The name was free before the send: an object of that name now is the send's own,
            // whether or not the phone told its id. The record goes only once the phone said so.
            entries_.erase(folder);
            // With a known id no listing is needed; otherwise the fresh listing is searched by
            // name.
            const MtpEntry* made = sent != 0 ? nullptr : Named(folder, name);
            const std::uint32_t id = sent != 0 ? sent : made ? made->id : 0;
            if (id != 0) device_->Delete(id);
            // Skipped when the listing or the delete throws, which keeps the entry for a later
            // run. When no object turns up there is nothing to delete and the entry goes.
            record_.Ended(send);
        } catch (const std::exception&) {
        }
        // The listing fetched for the search still shows the deleted object, so it is dropped
        // again.
        entries_.erase(folder);
    };
    try {
        const std::uint32_t id = device_->Send(fd.Get(), size, name, folder, storage_, sent);
        CheckSent(id, spooled, size, to);
    } catch (const MtpFailure& failure) {
        removeSent();
        // Rethrown as it is, for PutInPlace to turn into a failure of the whole destination.
        if (failure.gone) throw;
        // A phone that refuses an object names no reason: a full storage fails the run, as a full card does.
        if (RoomLeft() < size) {
            // The room is measured after the partial object was removed, so its bytes count as
            // free again if that worked: 3 MB free for a song of 5 MB means full, while 8 MB free
            // blames the one file.
            throw FileError("The phone's storage is full: " + to + " was not taken", FailureScope::Card);
        }
        throw FileError(to + ": " + failure.what(), FailureScope::CardFile);
    } catch (const FileError&) {
        removeSent();
        throw;
    }
    // Struck only after CheckSent has passed, so an unverified copy stays on record until then.
    record_.Ended(send);
    // Keeps the cached listing right without another round trip. On success `sent` holds the same
    // id that was returned.
    Entries(folder).push_back({sent, name, size, false});
}

UniqueFd PhoneDestinationHold::Scratch() const {
    std::string host = spool_ + "/.read-XXXXXX";
    UniqueFd fd(::mkostemp(host.data(), O_CLOEXEC));
    // Unlinked while still open: the name is gone at once and the space returns when the
    // descriptor closes, even if the program dies. On failure an empty descriptor comes back and
    // the callers check for it.
    if (fd) ::unlink(host.c_str());
    return fd;
}

// Not taken from the figures the run started with, because they change with the songs sent.
std::uint64_t PhoneDestinationHold::RoomLeft() { return device_->Storage(storage_).freeBytes; }

// Confirms by the phone's own account that the object has the full size and the exact name. A name
// the phone shortened fails here as well, and the caller then removes the object.
void PhoneDestinationHold::CheckSent(std::uint32_t id, const std::string& spooled, std::uint64_t size,
                                     const std::string& to) {
    const auto kept = device_->Describe(id);
    if (!kept || kept->size != size || kept->name != GetFileName(to)) {
        throw FileError("The phone did not keep the copy " + to + " whole: it holds " +
                            std::to_string(kept ? kept->size : 0) + " bytes of " + std::to_string(size),
                        FailureScope::Card);
    }
    // Reading back costs a full download of the song, so it happens only when asked for; otherwise
    // size and name suffice.
    if (!readBack_) return;
    UniqueFd back = Scratch();
    UniqueFd copy(::open(spooled.c_str(), O_RDONLY | O_CLOEXEC));
    if (!back || !copy) throw FileError("Cannot read " + to + " back on this computer", FailureScope::Card);
    device_->Download(id, back.Get());
    if (!SameBytes(back.Get(), copy.Get(), size)) {
        throw FileError("The copy " + to + " read back from the phone differs from its song", FailureScope::Card);
    }
}

// Holds a text in every case, which is why PutInPlace may dereference it unchecked.
std::optional<std::string> PhoneDestinationHold::WhyNoMoves() const {
    return "A phone cannot reorder its songs: MTP has no rename, so every song would have to be sent again.";
}

}  // namespace velbrook
