#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct LIBMTP_mtpdevice_struct;

namespace velbrook {

// A failure libmtp reported, with the device's own error texts. `gone` when
// the device no longer answers at all (unplugged, reset, hung).
struct MtpFailure : std::runtime_error {
    MtpFailure(const std::string& message, bool deviceGone) : std::runtime_error(message), gone(deviceGone) {}
    bool gone;
};

// One object in a folder of a phone's storage.
struct MtpEntry {
    std::uint32_t id = 0;
    std::string name;
    std::uint64_t size = 0;
    bool folder = false;
};

struct MtpStorage {
    std::uint32_t id = 0;
    std::string description;
    std::uint64_t capacity = 0;
    std::uint64_t freeBytes = 0;
    bool readOnly = false;
};

// The parent of the objects at the top of a storage.
constexpr std::uint32_t kMtpStorageTop = 0xFFFFFFFFu;

// An MTP device opened through libmtp, released when destroyed. libmtp is
// not thread-safe: one thread asks a device at a time.
class MtpDevice {
public:
    // Where the MTP devices plugged in now are ("bus:device"), without opening
    // any; none when libusb cannot look.
    static std::vector<std::string> Detected();
    // Opens the device plugged in at `location` at the last detection; null when it is gone. Throws
    // MtpFailure when it is there but cannot be opened (another program holds it).
    static std::shared_ptr<MtpDevice> Open(const std::string& location);

    MtpDevice(LIBMTP_mtpdevice_struct* device, std::string location);
    MtpDevice(const MtpDevice&) = delete;
    MtpDevice& operator=(const MtpDevice&) = delete;
    ~MtpDevice();

    const std::string& Serial() const { return serial_; }
    // The name the phone gives itself, else its maker and model.
    const std::string& Name() const { return name_; }
    // Where it is plugged in ("bus:device"), which changes when it is plugged in again.
    const std::string& Location() const { return location_; }

    // The storages with their figures asked afresh: one round trip that also
    // tells that the device still answers.
    std::vector<MtpStorage> Storages();
    // One storage's figures, asked afresh; throws MtpFailure (gone) when it is no longer there.
    MtpStorage Storage(std::uint32_t id);
    std::vector<MtpEntry> List(std::uint32_t storage, std::uint32_t parent);
    std::optional<MtpEntry> Describe(std::uint32_t id);
    std::uint32_t MakeFolder(const std::string& name, std::uint32_t parent, std::uint32_t storage);
    // Sends `size` bytes of the open file `fd` as a new object; its id.
    // `sent` is set to the id as soon as the device made the object, so that
    // a send cut short knows what to remove.
    std::uint32_t Send(int fd, std::uint64_t size, const std::string& name, std::uint32_t parent, std::uint32_t storage,
                       std::uint32_t& sent);
    void Delete(std::uint32_t id);
    // Writes the object's bytes to the open file `fd`.
    void Download(std::uint32_t id, int fd);

private:
    struct Release {
        void operator()(LIBMTP_mtpdevice_struct* device) const;
    };
    [[noreturn]] void Fail(const std::string& what);

    std::unique_ptr<LIBMTP_mtpdevice_struct, Release> device_;
    std::string location_;
    std::string serial_;
    std::string name_;
};

}  // namespace velbrook
