/*
 * Lets a run go through its copying while the changes it would make are booked in maps and sets.
 * The file-system object, the destination hold and the converter made here share one DryRunDisk,
 * so what one of them records the others see. A copy starts as a pending entry whose length grows
 * as it is written, then moves to the written entries when it gets its name. Questions about files
 * look at these records first and at the real card last, and the free space reported is the real
 * figure corrected by them.
 */
#include "copy_engine/DryRun.h"

#include <algorithm>
#include <cmath>

#include "common/LetterCase.h"
#include "common/PathText.h"
#include "platform/common/ForwardingDestinationHold.h"

namespace velbrook {

namespace {

// A file that takes its bytes and keeps only their count.
class CountingFile : public ByteFile {
public:
    // The length belongs to an entry of the disk's pending_ or imagined_ map. Map entries stay
    // where they are when others are added, but this file must not be used once its own entry is
    // erased.
    CountingFile(std::string path, std::int64_t& length) : path_(std::move(path)), length_(length) {}
    std::string Path() const override { return path_; }
    std::int64_t Length() override { return length_; }
    void ReadAt(std::int64_t, std::span<std::byte>) override {}
    void WriteAt(std::int64_t offset, std::span<const std::byte> buffer) override {
        // The end of the furthest write counts, not the sum: 100 bytes at 0 and then 50 at 20
        // leave the length at 100.
        length_ = std::max<std::int64_t>(length_, offset + static_cast<std::int64_t>(buffer.size()));
    }
    // The source is not read. After a tag of 1000 bytes, a chunk of 4000 placed at 1000 makes the
    // length 5000.
    void CopyFrom(ByteFile&, std::int64_t, std::int64_t to, std::span<std::byte> buffer) override {
        length_ = std::max<std::int64_t>(length_, to + static_cast<std::int64_t>(buffer.size()));
    }
    void Flush() override {}
    void FlushDisk() override {}
    std::uint32_t Permissions() override { return 0; }
    void GrantPermissions(std::uint32_t) override {}
    void Close() override {}

private:
    std::string path_;
    std::int64_t& length_;
};

class DryRunFileSystem : public FileSystemObject {
public:
    DryRunFileSystem(std::unique_ptr<FileSystemObject> real, DryRunDisk& disk) : real_(std::move(real)), disk_(disk) {}

    std::unique_ptr<Folder> GetFolder(const std::string& path) override { return real_->GetFolder(path); }
    bool FileExists(const std::string& path) override { return disk_.Exists(path); }
    // A folder made during the run exists only in the disk's records, so both places are asked.
    bool FolderExists(const std::string& path) override { return disk_.HasFolder(path) || real_->FolderExists(path); }
    void DeleteFile(const std::string& path) override {
        if (!disk_.Exists(path)) throw ScriptingError("File not found: " + path);
        disk_.DeleteFileA(path);
    }
    void CreateFolder(const std::string& path) override { disk_.MakeFolder(path); }
    bool DeleteEmptyFolder(const std::string&) override { return false; }
    void CopyFile(const std::string& source, const std::string& destination, bool) override {
        disk_.Record(destination, disk_.FileLength(source));
    }

private:
    std::unique_ptr<FileSystemObject> real_;
    DryRunDisk& disk_;
};

// Overrides the calls that would change the card and passes the rest to the real hold, which is
// still taken.
class DryRunHold : public ForwardingDestinationHold {
public:
    DryRunHold(std::unique_ptr<DestinationHold> real, DryRunDisk& disk)
        : ForwardingDestinationHold(std::move(real)), disk_(disk) {}

    void FlushToDisk(const std::string&) override {}
    void MakeFolder(const std::string& folder) override { disk_.MakeFolder(folder); }
    bool RemoveEmptyFolder(const std::string&) override { return false; }
    std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override {
        return disk_.CreateTemporaryBeside(beside);
    }
    bool DeleteFileA(const std::string& path) override { return disk_.DeleteFileA(path); }
    bool RemoveFile(const std::string& path) override { return disk_.DeleteFileA(path); }
    FolderListing ListFolder(const std::string& folder) override {
        FolderListing listing = ForwardingDestinationHold::ListFolder(folder);
        // The names come from the real card, so those deleted in this run are taken out. A name
        // that a copy has taken again stays.
        std::erase_if(listing.files,
                      [&](const std::string& name) { return disk_.Deleted(WithTrailingBackslash(folder) + name); });
        return listing;
    }
    void PutInPlace(const std::string& from, const std::string& to) override {
        // The disk's own PutInPlace replaces a file of that name, so the refusal has to come from
        // here.
        if (disk_.Exists(to))
            throw FileError("The name is taken on the card: " + to, FailureScope::CardFile, FailureCause::NameTaken);
        disk_.PutInPlace(from, to);
    }

private:
    DryRunDisk& disk_;
};

}  // namespace

std::unique_ptr<DestinationHold> DryRunDisk::HoldDestination(const std::string& folder) {
    return std::make_unique<DryRunHold>(inner_.HoldDestination(folder), *this);
}

// Names that differ only in letter case are one file on the card. The pending and imagined paths
// are texts made by this class and are looked up as they stand.
std::string DryRunDisk::Key(const std::string& path) { return FoldCase(path); }

bool DryRunDisk::Deleted(const std::string& path) const {
    const std::string key = Key(path);
    return deleted_.contains(key) && !written_.contains(key);
}

bool DryRunDisk::Exists(const std::string& path) {
    const std::string key = Key(path);
    // Written is tested before deleted: a copy that replaced a real file leaves its key in both,
    // and the name is then in use.
    if (written_.contains(key)) return true;
    if (deleted_.contains(key)) return false;
    const std::uint32_t attributes = inner_.GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::int64_t DryRunDisk::Clusters(std::int64_t bytes) const {
    if (clusterBytes_ <= 0) return 0;
    // Rounds up: with clusters of 32768 bytes, 32768 bytes take 1 and 32769 take 2.
    return (bytes + clusterBytes_ - 1) / clusterBytes_;
}

// Must run before clusters are counted, since an unknown cluster size makes every count 0. The
// first three characters of the path are taken as the drive's root.
void DryRunDisk::LearnClusterSize(const std::string& path) {
    DiskFreeSpace space;
    if (clusterBytes_ <= 0 && path.size() >= 3 && inner_.GetDiskFreeSpaceA(path.substr(0, 3), space)) {
        clusterBytes_ = space.sectorsPerCluster * space.bytesPerSector;
    }
}

bool DryRunDisk::GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) {
    if (!inner_.GetDiskFreeSpaceA(root, space)) return false;
    clusterBytes_ = space.sectorsPerCluster * space.bytesPerSector;
    // A group holds at most a few hundred copies waiting for their names.
    std::int64_t taken = clustersWritten_;
    // Pending copies are counted afresh on each call because their lengths are still growing. With
    // 1000 clusters free, 40 written, 10 pending and 25 freed, the card reports 975.
    for (const auto& [path, bytes] : pending_) taken += Clusters(bytes);
    const std::int64_t free = space.numberOfFreeClusters - taken + clustersFreed_;
    space.numberOfFreeClusters = free > 0 ? free : 0;
    return true;
}

bool DryRunDisk::FindOrdinaryFile(const std::string& path) { return imagined_.contains(path) || Exists(path); }

std::int64_t DryRunDisk::FileLength(const std::string& path) {
    // An imagined song has no file behind it, so its length must be found before the real disk is
    // asked.
    if (const auto found = imagined_.find(path); found != imagined_.end()) return found->second;
    const auto found = written_.find(Key(path));
    return found != written_.end() ? found->second : inner_.FileLength(path);
}

std::unique_ptr<ByteFile> DryRunDisk::OpenForReading(const std::string& path) {
    const auto found = imagined_.find(path);
    if (found == imagined_.end()) return inner_.OpenForReading(path);
    return std::make_unique<CountingFile>(path, found->second);
}

// Entries are never taken out of imagined_, so its size plus one gives a new name each time.
std::string DryRunDisk::Imagine(std::int64_t bytes) {
    // No drive has this letter, so no real file answers to the text.
    std::string path = "?:\\converted\\" + std::to_string(imagined_.size() + 1) + ".mp3";
    imagined_[path] = bytes;
    return path;
}

std::unique_ptr<ByteFile> DryRunDisk::CreateTemporaryBeside(const std::string& beside) {
    const std::string path =
        beside.substr(0, beside.find_last_of('\\') + 1) + ".velbrook-dry" + std::to_string(++temporaries_) + ".tmp";
    // Indexing creates the entry with length 0, and the file then writes its length straight into
    // it.
    return std::make_unique<CountingFile>(path, pending_[path]);
}

bool DryRunDisk::DeleteFileA(const std::string& path) {
    const std::string key = Key(path);
    // A pending copy has no clusters booked in the running totals, so dropping its entry is
    // enough.
    if (const auto found = pending_.find(path); found != pending_.end()) {
        pending_.erase(found);
        return true;
    }
    LearnClusterSize(path);
    // Deleting a copy made in this run takes back its own clusters. The real file it may have
    // replaced stays deleted.
    if (const auto found = written_.find(key); found != written_.end()) {
        clustersWritten_ -= Clusters(found->second);
        written_.erase(found);
        return true;
    }
    try {
        // A real file is only booked as freed. If its length cannot be read, the answer is false
        // and no record changes.
        clustersFreed_ += Clusters(inner_.FileLength(path));
    } catch (const FileError&) {
        return false;
    }
    deleted_.insert(key);
    return true;
}

void DryRunDisk::PutInPlace(const std::string& from, const std::string& to) {
    const auto found = pending_.find(from);
    // The length is read before the entry goes. Its clusters move from pending to written, so
    // naming a copy does not by itself change the free space.
    const std::int64_t bytes = found != pending_.end() ? found->second : 0;
    if (found != pending_.end()) pending_.erase(found);
    Record(to, bytes);
}

void DryRunDisk::Record(const std::string& to, std::int64_t bytes) {
    // What held the name gives its clusters back first: a copy of 5 clusters over one of 3 takes 2
    // more.
    if (Exists(to)) DeleteFileA(to);
    LearnClusterSize(to);
    written_[Key(to)] = bytes;
    clustersWritten_ += Clusters(bytes);
}

std::int64_t EstimatedMp3Bytes(double seconds, std::int32_t bitrateKbps) {
    constexpr double kRate = 44100;
    constexpr double kFrameSamples = 1152;
    // LAME's delay and padding, and the Info frame at the start.
    constexpr double kExtraFrames = 2;
    constexpr std::int64_t kTagBytes = 256;
    // One second at 128 kbps is 38.3 frames, rounded up to 39 and then 41 with the extra ones. At
    // about 417.96 bytes each that makes 17137 bytes, and 17393 with the tags.
    const double frames = std::ceil(seconds * kRate / kFrameSamples) + kExtraFrames;
    // 144 is the 1152 samples of a frame divided by 8 bits. The result keeps its fraction, as it
    // is an average over frames.
    const double frameBytes = 144.0 * bitrateKbps * 1000 / kRate;
    return static_cast<std::int64_t>(std::ceil(frames * frameBytes)) + kTagBytes;
}

namespace {

// A conversion whose result is settled before it runs, so Run hands it over at once and has no
// need of the stop flag.
class KnownConversion : public ConversionJob {
public:
    explicit KnownConversion(ConvertedSong song) : song_(std::move(song)) {}
    ConvertedSong Run(const std::atomic<bool>&) override { return song_; }
    bool Known() const override { return true; }

private:
    ConvertedSong song_;
};

}  // namespace

std::unique_ptr<ConversionJob> EstimatingConverter::Prepare(const std::string& source,
                                                            const ConversionSettings& settings,
                                                            std::span<const std::string>) {
    // A kept conversion is a better answer than an estimate, as its result is already there.
    if (auto kept = real_.Cached(source, settings)) return std::make_unique<KnownConversion>(std::move(*kept));
    const std::int64_t bytes = EstimatedMp3Bytes(real_.Seconds(source), settings.bitrateKbps);
    // The imagined path is registered with the disk, so a later copy can open it and ask its
    // length like a real file's.
    return std::make_unique<KnownConversion>(ConvertedSong{disk_.Imagine(bytes), bytes, true, {}, {}});
}

std::unique_ptr<ConversionJob> EstimatingConverter::PrepareLeveledCopy(const std::string& source,
                                                                       const ConversionSettings&,
                                                                       std::span<const std::string>) {
    // The result names the source itself, so the copy takes its length from the real file.
    return std::make_unique<KnownConversion>(ConvertedSong{source, 0, false, {}, {}});
}

std::unique_ptr<FileSystemObject> DryRunFactory::CreateFileSystemObject(const std::string& progId) {
    auto real = real_.CreateFileSystemObject(progId);
    if (!real) return nullptr;
    return std::make_unique<DryRunFileSystem>(std::move(real), disk_);
}

// The factory and the converter keep references to disk_, which is declared first and so is built
// before them and destroyed after them. The host's own parts are held by reference too and must
// outlive this object. A null history or converter leaves its optional empty, and the accessor
// then returns null.
DryRunHost::DryRunHost(WindowsApi& api, ObjectFactory& factory, CopyHistory* history, Converter* converter)
    : disk_(api), factory_(factory, disk_) {
    if (history) history_.emplace(*history);
    if (converter) converter_.emplace(*converter, disk_);
}

}  // namespace velbrook
