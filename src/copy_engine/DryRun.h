#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/Converter.h"
#include "platform/CopyHistory.h"
#include "platform/common/ForwardingWindowsApi.h"
#include "scripting/ObjectFactory.h"

namespace velbrook {

// A card as a dry run sees it: the real card, read only, with the copies,
// deletions and folders of the run kept in memory, and the free space they
// would leave, counted in whole clusters as the card counts it (a copy
// waiting for its name takes its room too). Nothing is written to the card
// or deleted from it.
class DryRunDisk : public ForwardingWindowsApi {
public:
    explicit DryRunDisk(WindowsApi& real) : ForwardingWindowsApi(real) {}

    bool GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) override;
    bool FindOrdinaryFile(const std::string& path) override;
    std::int64_t FileLength(const std::string& path) override;
    std::unique_ptr<ByteFile> CreateTemporaryBeside(const std::string& beside) override;
    bool DeleteFileA(const std::string& path) override;
    void PutInPlace(const std::string& from, const std::string& to) override;
    // The real hold's checks, with every change kept in memory here.
    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override;

    std::unique_ptr<ByteFile> OpenForReading(const std::string& path) override;

    bool Exists(const std::string& path);
    // A file of the real card that the dry run deleted, and no copy took its name since.
    bool Deleted(const std::string& path) const;
    // A converted song that is not made, only counted: a path text that reads as `bytes` long.
    std::string Imagine(std::int64_t bytes);
    // A copy of `bytes` now carries the name `to`.
    void Record(const std::string& to, std::int64_t bytes);
    void MakeFolder(const std::string& path) { folders_.insert(Key(path)); }
    bool HasFolder(const std::string& path) const { return folders_.contains(Key(path)); }

private:
    static std::string Key(const std::string& path);
    // The clusters `bytes` take on the card.
    std::int64_t Clusters(std::int64_t bytes) const;
    void LearnClusterSize(const std::string& path);

    std::map<std::string, std::int64_t> pending_;   // temporary path → bytes
    std::map<std::string, std::int64_t> written_;   // copy's key → bytes
    std::map<std::string, std::int64_t> imagined_;  // path → bytes
    std::set<std::string> deleted_;
    std::set<std::string> folders_;
    std::int64_t clusterBytes_ = 0;  // learnt from the card's first answer
    std::int64_t clustersWritten_ = 0;
    std::int64_t clustersFreed_ = 0;
    int temporaries_ = 0;
};

// The bytes of a constant-bitrate MP3 of `seconds` at 44.1 kHz: its frames,
// the encoder's delay and its Info frame, and room for its tags.
std::int64_t EstimatedMp3Bytes(double seconds, std::int32_t bitrateKbps);

// Converts nothing: a song's conversion is the one kept from an earlier run,
// or a file on the dry-run disk whose size is reckoned from the song's length;
// an MP3 to be leveled goes as it is, its size the same.
class EstimatingConverter : public Converter {
public:
    EstimatingConverter(Converter& real, DryRunDisk& disk) : real_(real), disk_(disk) {}
    std::string Codec(const std::string& source) override { return real_.Codec(source); }
    double Seconds(const std::string& source) override { return real_.Seconds(source); }
    TrackTag Track(const std::string& source) override { return real_.Track(source); }
    std::optional<ConvertedSong> Cached(const std::string& source, const ConversionSettings& settings) override {
        return real_.Cached(source, settings);
    }
    std::unique_ptr<ConversionJob> Prepare(const std::string& source, const ConversionSettings& settings,
                                           std::span<const std::string> album) override;
    std::unique_ptr<ConversionJob> PrepareLeveledCopy(const std::string& source, const ConversionSettings& settings,
                                                      std::span<const std::string> album) override;
    std::unique_ptr<PlayerTagJob> PreparePlayerTag(const std::string& source,
                                                   const ConversionSettings& settings) override {
        return real_.PreparePlayerTag(source, settings);
    }

private:
    Converter& real_;
    DryRunDisk& disk_;
};

// Makes file-system objects that work over a dry-run disk.
class DryRunFactory : public ObjectFactory {
public:
    DryRunFactory(ObjectFactory& real, DryRunDisk& disk) : real_(real), disk_(disk) {}
    std::unique_ptr<FileSystemObject> CreateFileSystemObject(const std::string& progId) override;
    std::unique_ptr<ShellObject> CreateShellObject(const std::string& progId) override {
        return real_.CreateShellObject(progId);
    }

private:
    ObjectFactory& real_;
    DryRunDisk& disk_;
};

// Reads what was copied to a card, and keeps nothing.
class ReadOnlyHistory : public CopyHistory {
public:
    explicit ReadOnlyHistory(CopyHistory& real) : real_(real) {}
    std::unordered_set<std::string> Copied(const std::string& key) override { return real_.Copied(key); }
    void Keep(const std::string&, const std::unordered_set<std::string>&) override {}
    void Forget(const std::string&) override {}
    std::vector<PlacedSong> Placed(const std::string& key) override { return real_.Placed(key); }

private:
    CopyHistory& real_;
};

// What a dry run works over in place of the host's own parts, made over them:
// the dry-run disk, its file-system objects, a history that keeps nothing
// and a converter that converts nothing.
class DryRunHost {
public:
    DryRunHost(WindowsApi& api, ObjectFactory& factory, CopyHistory* history, Converter* converter);
    DryRunHost(const DryRunHost&) = delete;
    DryRunHost& operator=(const DryRunHost&) = delete;

    DryRunDisk& Disk() { return disk_; }
    ObjectFactory& Factory() { return factory_; }
    CopyHistory* History() { return history_ ? &*history_ : nullptr; }
    Converter* SongConverter() { return converter_ ? &*converter_ : nullptr; }

private:
    DryRunDisk disk_;
    DryRunFactory factory_;
    std::optional<ReadOnlyHistory> history_;
    std::optional<EstimatingConverter> converter_;
};

}  // namespace velbrook
