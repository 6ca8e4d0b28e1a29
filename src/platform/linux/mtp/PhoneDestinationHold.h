#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowsApi.h"
#include "platform/linux/mtp/PhoneDevices.h"
#include "platform/linux/mtp/PhoneSendRecord.h"

namespace velbrook {

// A destination folder on a phone's storage, held for one run over MTP.
// MTP has no rename and no partial write: a copy is written on the computer
// under its temporary name and sent whole, under its final name, when it is
// put in place, after the folder is looked at again for that name. A send
// that fails is deleted at once; one cut short by a lost phone is in the
// phone's send record: the next hold lists it as nothing and deletes it
// before its run's first change.
// The staging folder and the temporary files are the computer's own.
class PhoneDestinationHold : public DestinationHold {
public:
    // Throws DestinationRefused for a folder that is not on the phone or a
    // storage that is read-only, or when another run holds the phone.
    // `released` is called when the hold is dropped.
    PhoneDestinationHold(const PhoneStorage& phone, const std::string& folder, const std::string& recordFolder,
                         const std::string& spoolFolder, std::function<void()> released);
    PhoneDestinationHold(const PhoneDestinationHold&) = delete;
    PhoneDestinationHold& operator=(const PhoneDestinationHold&) = delete;
    ~PhoneDestinationHold() override;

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
    void ReadBackWhenPlaced() override { readBack_ = true; }
    std::optional<std::string> WhyNoMoves() const override;

    // The room the copies waiting to be sent will take on the phone, in
    // clusters of `clusterBytes`: the phone's own figures do not count them yet.
    std::int64_t WaitingClusters(std::int64_t clusterBytes) const;

private:
    // The names from the storage's top down to a path text inside the held folder.
    std::vector<std::string> NamesOf(const std::string& path) const;
    bool InStaging(const std::string& path) const;
    // The folder's id, its folders made on the way when `make`; throws
    // DestinationRefused where a file stands for a folder, FileError where one is missing.
    std::uint32_t Walk(const std::vector<std::string>& folders, bool make);
    // The folder's objects, listed once and kept up to date with the run's own changes.
    std::vector<MtpEntry>& Entries(std::uint32_t folder);
    const MtpEntry* Named(std::uint32_t folder, const std::string& name);
    void Send(const std::string& spooled, const std::vector<std::string>& names, const std::string& to);
    void CheckSent(std::uint32_t id, const std::string& spooled, std::uint64_t size, const std::string& to);
    std::uint64_t RoomLeft();
    // An unnamed file in the spool, for a file read back from the phone.
    UniqueFd Scratch() const;
    // Whether the object is one a cut send left, not yet deleted.
    bool IsLeftover(const std::vector<std::string>& folders, const std::string& name) const;
    // Deletes what cut sends left, once, before the run's first change on the phone.
    void BeforeChange();
    [[noreturn]] void Failed(const MtpFailure& failure, const std::string& path, FailureScope scope);

    std::shared_ptr<MtpDevice> device_;
    std::uint32_t storage_;
    char letter_;
    std::string folderText_;
    std::string root_;
    PhoneSendRecord record_;
    std::string spool_;
    // The run's temporary files by path text, each a file in the spool.
    std::map<std::string, std::string> spooled_;
    std::map<std::string, std::uint32_t> folders_;  // by the folded names from the top
    std::map<std::uint32_t, std::vector<MtpEntry>> entries_;
    bool readBack_ = false;
    bool leftoversRemoved_ = false;
    std::function<void()> released_;
};

}  // namespace velbrook
