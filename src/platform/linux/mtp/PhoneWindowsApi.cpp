/*
 * Answers drive and path questions for phone storages shown under drive letters and passes those
 * about other drives to the wrapped API. An override first turns its root or path into a
 * PhoneStorage through PhoneRoot or PhoneOf, where null means the inner API answers. Each call
 * looks the storage up again instead of keeping the pointer. HoldDestination enters a run's hold
 * in holds_ under its letter, and GetDiskFreeSpaceA reads it there to allow for copies not yet
 * sent.
 */
#include "platform/linux/mtp/PhoneWindowsApi.h"

#include <algorithm>
#include <cctype>

#include "common/PathText.h"
#include "platform/linux/mtp/PhoneFolders.h"

namespace velbrook {

namespace {

// MTP does not say how the phone's file system rounds a file up; a large
// cluster keeps the room check on the safe side.
constexpr std::int64_t kClusterBytes = 32 * 1024;
constexpr std::int64_t kSectorBytes = 512;

// Takes "E:" and "E:\" but not "E:\Music", so drive questions about a deeper path go to the inner
// API.
bool IsRoot(const std::string& root) {
    return (root.size() == 2 || (root.size() == 3 && root[2] == '\\')) && root[1] == ':';
}

}  // namespace

PhoneWindowsApi::PhoneWindowsApi(WindowsApi& inner, PhoneDevices& phones, std::string recordFolder,
                                 std::string spoolFolder)
    : ForwardingWindowsApi(inner),
      phones_(phones),
      recordFolder_(std::move(recordFolder)),
      spoolFolder_(std::move(spoolFolder)) {}

const PhoneStorage* PhoneWindowsApi::PhoneOf(const std::string& path) {
    // Only text that starts with a letter and a colon can lie on a phone; relative and network
    // paths end here or at the letter check. The letter is raised first, so "e:\" and "E:\" find
    // the same storage.
    if (path.size() < 2 || path[1] != ':') return nullptr;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    if (letter < 'A' || letter > 'Z') return nullptr;
    // A disk's letter is always the disk's: phones only take the letters no disk has.
    const std::uint32_t disks = inner_.GetLogicalDrives();
    // Bit 0 stands for A, so E tests 1 << 4.
    if (disks & (1u << (letter - 'A'))) return nullptr;
    // Comes before Find, so the letter is looked up in a renewed list. The disks' mask goes along
    // because it decides which letters are left for phones.
    phones_.Storages(disks);
    return phones_.Find(letter);
}

const PhoneStorage* PhoneWindowsApi::PhoneRoot(const std::string& root) {
    return IsRoot(root) ? PhoneOf(root) : nullptr;
}

unsigned PhoneWindowsApi::GetDriveTypeA(const std::string& root) {
    return PhoneRoot(root) ? DRIVE_REMOVABLE : inner_.GetDriveTypeA(root);
}

bool PhoneWindowsApi::GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) {
    const PhoneStorage* phone = PhoneRoot(root);
    if (!phone) return inner_.GetDiskFreeSpaceA(root, space);
    // Asked afresh: the figures of the last look are a second old at most, a run needs them now.
    std::uint64_t freeBytes = 0;
    try {
        freeBytes = phone->device->Storage(phone->storage.id).freeBytes;
    } catch (const MtpFailure&) {
        // The caller learns of a phone that does not answer by false, as with a drive that cannot
        // be read, and no MtpFailure leaves this method.
        return false;
    }
    space.bytesPerSector = kSectorBytes;
    // 32768 / 512 gives 64 sectors to a cluster.
    space.sectorsPerCluster = kClusterBytes / kSectorBytes;
    // A started cluster is not counted: 100000 free bytes make 3 clusters, or 98304 bytes.
    space.numberOfFreeClusters = static_cast<std::int64_t>(freeBytes) / kClusterBytes;
    if (const auto held = holds_.find(phone->letter); held != holds_.end()) {
        // Copies waiting to be sent are not in the phone's own figure yet. With 100 clusters free
        // and 30 waiting, 70 are reported; when more wait than are free, the result stays at 0
        // instead of turning negative.
        space.numberOfFreeClusters =
            std::max<std::int64_t>(0, space.numberOfFreeClusters - held->second->WaitingClusters(kClusterBytes));
    }
    return true;
}

std::uint32_t PhoneWindowsApi::GetLogicalDrives() {
    const std::uint32_t disks = inner_.GetLogicalDrives();
    phones_.Storages(disks);
    return disks | phones_.Letters();
}

bool PhoneWindowsApi::GetVolumeInformationA(const std::string& root, std::string& label) {
    const PhoneStorage* phone = PhoneRoot(root);
    if (!phone) return inner_.GetVolumeInformationA(root, label);
    label = phone->label;
    return true;
}

std::string PhoneWindowsApi::VolumeIdentity(const std::string& root) {
    const PhoneStorage* phone = PhoneRoot(root);
    if (!phone) return inner_.VolumeIdentity(root);
    // Built from the serial and the storage number and not from the letter, so it stays the same
    // when the phone comes back under another letter.
    return "mtp:" + phone->device->Serial() + ";storage:" + std::to_string(phone->storage.id);
}

bool PhoneWindowsApi::KeepsWindowsNameRules(const std::string& root) {
    // A phone's card is FAT or exFAT more often than not, and MTP does not say which.
    return PhoneRoot(root) ? true : inner_.KeepsWindowsNameRules(root);
}

std::int64_t PhoneWindowsApi::LargestFileBytes(const std::string& root) {
    // MTP's object information gives a file's size in 32 bits.
    return PhoneRoot(root) ? kLargestFatFile : inner_.LargestFileBytes(root);
}

std::string PhoneWindowsApi::FileSystemName(const std::string& root) {
    return PhoneRoot(root) ? std::string("MTP") : inner_.FileSystemName(root);
}

std::uint32_t PhoneWindowsApi::GetFileAttributesA(const std::string& path) {
    const PhoneStorage* phone = PhoneOf(path);
    if (!phone) return inner_.GetFileAttributesA(path);
    const auto entry = PhoneFolders(*phone).Find(path);
    // The value the Windows function returns for a path that does not exist.
    if (!entry) return INVALID_FILE_ATTRIBUTES;
    std::uint32_t attributes = entry->folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // A leading dot is the hidden mark on the phone's side, so ".thumbnails" is reported as a
    // hidden folder.
    if (entry->name.starts_with('.')) attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

std::string PhoneWindowsApi::NormalizePathText(const std::string& text) {
    return PhoneOf(text) ? text : inner_.NormalizePathText(text);
}

std::unique_ptr<DestinationHold> PhoneWindowsApi::HoldDestination(const std::string& folder) {
    const PhoneStorage* phone = PhoneOf(folder);
    if (!phone) return inner_.HoldDestination(folder);
    // Copied out so that the callback does not depend on the storage pointer, which belongs to
    // phones_.
    const char letter = phone->letter;
    // The callback undoes both steps below, the entry in holds_ and the Hold on phones_. It
    // captures this, so this object must outlive the hold.
    auto hold = std::make_unique<PhoneDestinationHold>(*phone, folder, recordFolder_, spoolFolder_, [this, letter] {
        holds_.erase(letter);
        phones_.Release();
    });
    // A plain pointer: the caller owns the hold, and the entry must be erased before the hold is
    // destroyed.
    holds_[letter] = hold.get();
    phones_.Hold();
    return hold;
}

bool PhoneWindowsApi::IsSameOrInside(const std::string& inner, const std::string& outer) {
    const PhoneStorage* innerPhone = PhoneOf(inner);
    const PhoneStorage* outerPhone = PhoneOf(outer);
    if (!innerPhone && !outerPhone) return inner_.IsSameOrInside(inner, outer);
    // One path on a phone and one on a disk compare null with non-null and give false. The added
    // backslash keeps "E:\Music2" from counting as inside "E:\Music", while a folder still matches
    // itself.
    return innerPhone == outerPhone &&
           StartsWithIgnoringCase(WithTrailingBackslash(inner), WithTrailingBackslash(outer));
}

}  // namespace velbrook
