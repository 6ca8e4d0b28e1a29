#pragma once

#include <string>
#include <vector>

#include "platform/WindowsApi.h"
#include "platform/win32/UniqueHandle.h"

namespace velbrook {

// A destination folder held for one run on Windows: the folder stays open
// so that it cannot be renamed or removed, a named kernel object marks the
// card as taken (one run per card; nothing is written to the card for it),
// and the volume's serial number tells whether the letter still names the
// same disk. Every folder a change on the card passes through is opened
// without following reparse points: a junction or link inside the card, or a
// folder of another volume, is refused.
class Win32DestinationHold : public DestinationHold {
public:
    // Throws DestinationRefused.
    Win32DestinationHold(WindowsApi& api, const std::string& folder);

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

private:
    [[noreturn]] void Gone() const;
    // The names from the held folder down to `path`; throws FileError (not
    // per file) for a path outside it.
    std::vector<std::string> NamesOf(const std::string& path) const;
    // Checks each folder from the held one through the first `count` names;
    // throws DestinationRefused for a reparse point, another volume or no folder.
    void CheckWay(const std::vector<std::string>& names, std::size_t count) const;

    WindowsApi& api_;
    std::string folderText_;  // ends in a backslash
    std::wstring root_;
    DWORD serial_ = 0;
    UniqueHandle folder_;
    UniqueHandle taken_;
};

}  // namespace velbrook
