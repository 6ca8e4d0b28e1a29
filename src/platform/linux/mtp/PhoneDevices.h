#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/mtp/MtpDevice.h"

namespace velbrook {

// One storage of a phone, as a drive.
struct PhoneStorage {
    char letter = 0;
    std::shared_ptr<MtpDevice> device;
    MtpStorage storage;
    // "Phone name — storage (MTP)", as the folder browser and `velbrook drives` show it.
    std::string label;
};

// The MTP devices plugged in, each storage under a drive letter of its own:
// from Z: down, among the letters no disk has, kept for as long as the
// phone stays plugged in. The devices are kept open, so that a question
// about a phone costs one round trip, not a new session.
class PhoneDevices {
public:
    // Looks for phones again when the last look is older than a second and
    // no run holds a phone: a held phone's letter cannot move meanwhile, and
    // its run asks the phone itself whether it is still there.
    // `disks` has a bit for every letter a disk holds.
    const std::vector<PhoneStorage>& Storages(std::uint32_t disks);
    void Hold() { ++held_; }
    void Release() { --held_; }
    // The storage under this letter at the last look; null for none.
    const PhoneStorage* Find(char letter) const;
    // The letters of the phones at the last look, a bit each.
    std::uint32_t Letters() const;

private:
    void Look(std::uint32_t disks);
    char FreeLetter(std::uint32_t taken) const;

    std::map<std::string, std::shared_ptr<MtpDevice>> open_;  // by location
    std::map<std::string, char> letters_;                     // by serial and storage
    std::vector<PhoneStorage> storages_;
    std::chrono::steady_clock::time_point looked_{};
    bool lookedOnce_ = false;
    int held_ = 0;
};

}  // namespace velbrook
