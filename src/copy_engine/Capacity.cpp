#include "copy_engine/Capacity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/PathText.h"

namespace velbrook {

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The drive root of a removable destination, else empty.
std::string RemovableRoot(WindowsApi& api, const std::string& destination) {
    if (destination.empty() || !IsLetter(destination[0])) return {};
    const std::string root = DriveRootOf(destination[0]);
    return api.GetDriveTypeA(root) == DRIVE_REMOVABLE ? root : std::string{};
}

// At least a byte, so that a drive that tells no size divides nothing by zero.
std::int64_t ClusterBytes(const DiskFreeSpace& space) {
    return std::max<std::int64_t>(space.sectorsPerCluster * space.bytesPerSector, 1);
}

double MegabytesOf(const DiskFreeSpace& space) {
    const std::int64_t bytesPerCluster = space.sectorsPerCluster * space.bytesPerSector;
    return (static_cast<double>(space.numberOfFreeClusters) / 1024.0) * (static_cast<double>(bytesPerCluster) / 1024.0);
}

// Whole megabytes, half to even; 0 for what no count can hold.
std::int32_t WholeMegabytes(double megabytes) {
    const double rounded = std::nearbyint(megabytes);
    if (!(rounded >= 0 && rounded <= std::numeric_limits<std::int32_t>::max())) return 0;
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

std::optional<std::int32_t> CardFreeSpaceMB(WindowsApi& api, const std::string& destination) {
    try {
        const std::string root = RemovableRoot(api, destination);
        if (root.empty()) return 0;
        DiskFreeSpace space;
        // A card that is gone shows nothing rather than the space of whatever holds its folder now.
        if (!api.GetDiskFreeSpaceA(root, space)) return std::nullopt;
        return WholeMegabytes(MegabytesOf(space));
    } catch (const std::exception&) {
        return 0;
    }
}

void Capacity::TrackWrites() {
    tracking_ = true;
    measured_.reset();
    largestFile_.reset();
}

std::int64_t Capacity::LargestFile() {
    if (tracking_ && largestFile_) return *largestFile_;
    const std::string root = RemovableRoot(context_.api, Destination());
    const std::int64_t largest = root.empty() ? 0 : context_.api.LargestFileBytes(root);
    if (tracking_) largestFile_ = largest;
    return largest;
}

void Capacity::Invalidate() {
    measured_.reset();
    filesSinceMeasured_ = bytesSinceMeasured_ = 0;
}

void Capacity::Wrote(std::int64_t bytes) {
    // Asking the drive is a round trip to a driver in user space (FUSE) for every song.
    if (!tracking_ || !measured_) return;
    const std::int64_t cluster = ClusterBytes(*measured_);
    const std::int64_t clusters = (std::max<std::int64_t>(bytes, 0) + cluster - 1) / cluster;
    measured_->numberOfFreeClusters = std::max<std::int64_t>(measured_->numberOfFreeClusters - clusters, 0);
    ++filesSinceMeasured_;
    bytesSinceMeasured_ += bytes;
}

std::int64_t Capacity::EstimateSlack(const DiskFreeSpace& space) const {
    // A file's clusters are counted; its folder entry, a folder made for it
    // and a file system's own blocks are not: at most a cluster a file and a
    // sixty-fourth of its bytes.
    const std::int64_t cluster = ClusterBytes(space);
    return (filesSinceMeasured_ + 1) * cluster + bytesSinceMeasured_ / 64 + (1 << 20);
}

std::optional<DiskFreeSpace> Capacity::Measure(const std::string& root, std::int64_t needed) {
    if (tracking_ && measured_) {
        const std::int64_t spare =
            measured_->numberOfFreeClusters * ClusterBytes(*measured_) - (KeepFreeMB() << 20) - needed;
        if (filesSinceMeasured_ == 0 || spare >= EstimateSlack(*measured_)) return measured_;
    }
    DiskFreeSpace space;
    if (!context_.api.GetDiskFreeSpaceA(root, space)) return std::nullopt;
    if (tracking_) {
        measured_ = space;
        filesSinceMeasured_ = bytesSinceMeasured_ = 0;
    }
    return space;
}

double Capacity::FreeMegabytes(const std::string& root, std::int64_t needed) {
    const auto measured = Measure(root, needed);
    return measured ? MegabytesOf(*measured) : -1;
}

std::int32_t Capacity::GetFreeSpaceMB() {
    try {
        const std::string root = RemovableRoot(context_.api, Destination());
        return root.empty() ? 0 : WholeMegabytes(FreeMegabytes(root));
    } catch (const std::exception&) {
        return 0;
    }
}

std::int32_t Capacity::UsableFreeSpaceMB() {
    const std::int64_t margin = KeepFreeMB();
    const std::int32_t free = GetFreeSpaceMB();
    return free > margin ? static_cast<std::int32_t>(free - margin) : 0;
}

void Capacity::ShowFreeSpace() {
    // A card that is gone shows nothing rather than the space of whatever holds its folder now.
    const std::string root = RemovableRoot(context_.api, Destination());
    if (!root.empty() && FreeMegabytes(root) < 0) return context_.view.FreeSpace(std::nullopt);
    context_.view.FreeSpace(GetFreeSpaceMB());
}

bool Capacity::FitsWhole(const std::vector<std::int64_t>& lengths, std::int64_t freedBytes) {
    std::optional<DiskFreeSpace> space;
    try {
        const std::string root = RemovableRoot(context_.api, Destination());
        std::int64_t total = 0;
        for (const std::int64_t length : lengths) total += length;
        if (!root.empty()) space = Measure(root, total - freedBytes);
    } catch (const std::exception&) {
        // A card that is gone takes nothing; the run finds it gone next.
    }
    if (!space) return false;
    const std::int64_t cluster = ClusterBytes(*space);
    std::int64_t needed = cluster;
    for (const std::int64_t length : lengths) needed += (length + cluster - 1) / cluster * cluster;
    const std::int64_t free = space->numberOfFreeClusters * cluster + freedBytes - (KeepFreeMB() << 20);
    return free > needed;
}

bool Capacity::CanCopy(const std::string& sourcePath) {
    return CheckCopy(sourcePath).verdict == CopyCheck::Verdict::Fits;
}

CopyCheck Capacity::CheckCopy(const std::string& sourcePath) {
    return CheckCopy(sourcePath, WithTrailingBackslash(Destination()) + GetFileName(TrimSpaces(sourcePath)));
}

CopyCheck Capacity::CheckCopy(const std::string& sourcePath, const std::string& target) {
    using Verdict = CopyCheck::Verdict;
    try {
        const std::string root = RemovableRoot(context_.api, Destination());
        if (root.empty()) return {Verdict::Failed, "The destination is not on a removable disk.", {}, 0};
        const std::int64_t bytes = context_.api.FileLength(sourcePath);
        // Decided before the room: no card of this file system could take it.
        const std::int64_t largest = LargestFile();
        if (largest > 0 && bytes > largest) return CopyCheck::Is(Verdict::TooLarge);
        // The room the user keeps free on the card is no room for songs.
        const double freeMegabytes = FreeMegabytes(root, bytes) - static_cast<double>(KeepFreeMB());
        const double fileMegabytes = static_cast<double>(bytes) / kMegabyte;
        if (!(freeMegabytes > fileMegabytes)) return CopyCheck::Is(Verdict::NoRoom);
        // A copy waiting to be put in place under this name counts as on the card.
        if (group_.Holds(target) || (names_ ? names_->Holds(target) : context_.fso.FileExists(target))) {
            return CopyCheck::Is(Verdict::Namesake);
        }
        return {Verdict::Fits, {}, {}, bytes};
    } catch (const FileError& error) {
        return {Verdict::Failed, error.what(), error, 0};
    } catch (const std::exception& error) {
        return {Verdict::Failed, error.what(), {}, 0};
    }
}

}  // namespace velbrook
