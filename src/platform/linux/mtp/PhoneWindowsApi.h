#pragma once

#include <map>
#include <string>

#include "platform/common/ForwardingWindowsApi.h"
#include "platform/linux/mtp/PhoneDestinationHold.h"
#include "platform/linux/mtp/PhoneDevices.h"

namespace velbrook {

// The host's functions with the phones' storages as drives of their own:
// removable, their free space the storage's own figures, held for a run
// through a PhoneDestinationHold. Every other drive is the inner API's.
class PhoneWindowsApi : public ForwardingWindowsApi {
public:
    // `recordFolder` keeps each phone's record of sends under way, `spoolFolder`
    // the copies while they wait to be sent.
    PhoneWindowsApi(WindowsApi& inner, PhoneDevices& phones, std::string recordFolder, std::string spoolFolder);

    unsigned GetDriveTypeA(const std::string& root) override;
    bool GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) override;
    std::uint32_t GetLogicalDrives() override;
    bool GetVolumeInformationA(const std::string& root, std::string& label) override;
    std::string VolumeIdentity(const std::string& root) override;
    bool KeepsWindowsNameRules(const std::string& root) override;
    std::int64_t LargestFileBytes(const std::string& root) override;
    std::string FileSystemName(const std::string& root) override;
    std::uint32_t GetFileAttributesA(const std::string& path) override;
    std::string NormalizePathText(const std::string& text) override;
    std::unique_ptr<DestinationHold> HoldDestination(const std::string& folder) override;
    bool IsSameOrInside(const std::string& inner, const std::string& outer) override;

    // The phone storage a path text lies on, looked for afresh; null for none.
    const PhoneStorage* PhoneOf(const std::string& path);

private:
    const PhoneStorage* PhoneRoot(const std::string& root);

    PhoneDevices& phones_;
    // The run's hold of each phone letter held now.
    std::map<char, PhoneDestinationHold*> holds_;
    std::string recordFolder_;
    std::string spoolFolder_;
};

}  // namespace velbrook
