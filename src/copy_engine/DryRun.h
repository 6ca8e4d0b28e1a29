#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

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

    bool Exists(const std::string& path);
    // A copy of `bytes` now carries the name `to`.
    void Record(const std::string& to, std::int64_t bytes);
    void MakeFolder(const std::string& path) { folders_.insert(Key(path)); }
    bool HasFolder(const std::string& path) const { return folders_.contains(Key(path)); }

private:
    static std::string Key(const std::string& path);
    // The clusters `bytes` take on the card.
    std::int64_t Clusters(std::int64_t bytes) const;
    void LearnClusterSize(const std::string& path);

    std::map<std::string, std::int64_t> pending_;  // temporary path → bytes
    std::map<std::string, std::int64_t> written_;  // copy's key → bytes
    std::set<std::string> deleted_;
    std::set<std::string> folders_;
    std::int64_t clusterBytes_ = 0;  // learnt from the card's first answer
    std::int64_t clustersWritten_ = 0;
    std::int64_t clustersFreed_ = 0;
    int temporaries_ = 0;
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

private:
    CopyHistory& real_;
};

}  // namespace velbrook
