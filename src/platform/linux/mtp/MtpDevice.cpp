/*
 * Wraps libmtp so that the rest of the program deals with strings, ids and exceptions instead of
 * its raw lists and error stack. Detection keeps its raw device list, and opening picks a device
 * from that list by its bus location. An opened device is asked by storage, parent and object id,
 * and results are copied out of libmtp's lists into plain values. Failed requests mostly go
 * through one function that gathers the device's error texts and finds out whether the device is
 * still there. Nothing here locks, so the callers keep to one thread at a time.
 */
#include "platform/linux/mtp/MtpDevice.h"

#include <libmtp.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velbrook {

namespace {

// Runs before the first detection, and opening by location needs a detection, so libmtp is set up
// before it is asked anything there.
void InitOnce() {
    static std::once_flag done;
    std::call_once(done, [] { LIBMTP_Init(); });
}

// libmtp hands out texts it allocated with malloc.
std::string Taken(char* text) {
    // A null text becomes an empty string, which the constructor below relies on to choose its
    // fallbacks.
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

// Frees a whole chain of files. The next pointer is read before its node is destroyed, because it
// lives inside that node.
struct FreeFiles {
    void operator()(LIBMTP_file_t* file) const {
        while (file) {
            LIBMTP_file_t* next = file->next;
            LIBMTP_destroy_file_t(file);
            file = next;
        }
    }
};
using FileList = std::unique_ptr<LIBMTP_file_t, FreeFiles>;

// Owns the array of one detection. Copying is deleted because two owners would free the same
// array.
struct RawDevices {
    LIBMTP_raw_device_t* list = nullptr;
    int count = 0;
    RawDevices() {
        InitOnce();
        // Finding no device is also reported as something other than LIBMTP_ERROR_NONE, so a
        // failure and an empty bus both end as a count of 0.
        if (LIBMTP_Detect_Raw_Devices(&list, &count) != LIBMTP_ERROR_NONE) count = 0;
    }
    RawDevices(const RawDevices&) = delete;
    RawDevices& operator=(const RawDevices&) = delete;
    ~RawDevices() { std::free(list); }
};

// Bus 1 and device 7 give "1:7", the form that Open compares with.
std::string LocationOf(const LIBMTP_raw_device_t& raw) {
    return std::to_string(raw.bus_location) + ":" + std::to_string(raw.devnum);
}

// The type a phone's media library files a song under; others, the playlists
// among them, are plain files (MTP's own playlist type is an object, not a file).
LIBMTP_filetype_t TypeOf(const std::string& name) {
    // Only the text after the last dot counts, in lower case: "Live.2.FLAC" gives "flac". A name
    // without a dot has an empty extension and falls through to the unknown type.
    const auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string{} : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "mp3") return LIBMTP_FILETYPE_MP3;
    if (extension == "wma") return LIBMTP_FILETYPE_WMA;
    if (extension == "ogg") return LIBMTP_FILETYPE_OGG;
    if (extension == "flac") return LIBMTP_FILETYPE_FLAC;
    if (extension == "m4a") return LIBMTP_FILETYPE_M4A;
    return LIBMTP_FILETYPE_UNKNOWN;
}

}  // namespace

void MtpDevice::Release::operator()(LIBMTP_mtpdevice_struct* device) const { LIBMTP_Release_Device(device); }

// The last detection: opening a device it found needs no second look at the bus.
std::unique_ptr<RawDevices>& LastDetection() {
    static std::unique_ptr<RawDevices> last;
    return last;
}

std::vector<std::string> MtpDevice::Detected() {
    auto& raw = LastDetection();
    raw = std::make_unique<RawDevices>();
    std::vector<std::string> locations;
    for (int i = 0; i < raw->count; ++i) locations.push_back(LocationOf(raw->list[i]));
    return locations;
}

std::shared_ptr<MtpDevice> MtpDevice::Open(const std::string& location) {
    auto& raw = LastDetection();
    // `raw` refers to the static pointer itself, so it is filled once Detected() returns.
    if (!raw) Detected();
    for (int i = 0; i < raw->count; ++i) {
        if (LocationOf(raw->list[i]) != location) continue;
        // Opened uncached, so libmtp does not read the whole object tree first; folders are listed
        // one at a time through List.
        LIBMTP_mtpdevice_t* device = LIBMTP_Open_Raw_Device_Uncached(&raw->list[i]);
        if (!device) {
            throw MtpFailure("The phone at USB " + location + " cannot be opened; another program may use it", false);
        }
        return std::make_shared<MtpDevice>(device, location);
    }
    return nullptr;
}

MtpDevice::MtpDevice(LIBMTP_mtpdevice_struct* device, std::string location)
    : device_(device), location_(std::move(location)) {
    serial_ = Taken(LIBMTP_Get_Serialnumber(device));
    name_ = Taken(LIBMTP_Get_Friendlyname(device));
    if (name_.empty()) {
        name_ = Taken(LIBMTP_Get_Manufacturername(device));
        const std::string model = Taken(LIBMTP_Get_Modelname(device));
        // Maker "Maker" and model "X1" give "Maker X1"; when one of them is empty, the other
        // stands alone without a space.
        name_ += name_.empty() || model.empty() ? model : " " + model;
    }
    // A device that tells no serial number goes by its location, so this value is not empty but
    // changes when it is plugged in again.
    if (serial_.empty()) serial_ = location_;
    // Questions the device could not answer above leave errors that would otherwise turn up in the
    // message of a later failure.
    LIBMTP_Clear_Errorstack(device);
}

MtpDevice::~MtpDevice() = default;

// Builds the message from `what` and the stacked errors, joined by "; ". The errors are collected
// before the storages are asked, since that question can add errors of its own. It does not
// return.
void MtpDevice::Fail(const std::string& what) {
    std::string message = what;
    for (LIBMTP_error_t* error = LIBMTP_Get_Errorstack(device_.get()); error; error = error->next) {
        if (error->error_text) message += std::string("; ") + error->error_text;
    }
    LIBMTP_Clear_Errorstack(device_.get());
    // A device that still answers a question about its storages is still there.
    const bool gone = LIBMTP_Get_Storage(device_.get(), LIBMTP_STORAGE_SORTBY_NOTSORTED) != 0;
    LIBMTP_Clear_Errorstack(device_.get());
    throw MtpFailure(message, gone);
}

std::vector<MtpStorage> MtpDevice::Storages() {
    // This call also renews the list at device_->storage, so it has to come before the loop that
    // reads it.
    if (LIBMTP_Get_Storage(device_.get(), LIBMTP_STORAGE_SORTBY_NOTSORTED) != 0) {
        LIBMTP_Clear_Errorstack(device_.get());
        throw MtpFailure("The phone " + name_ + " no longer answers", true);
    }
    std::vector<MtpStorage> storages;
    for (const LIBMTP_devicestorage_t* s = device_->storage; s; s = s->next) {
        storages.push_back({s->id, s->StorageDescription ? s->StorageDescription : "", s->MaxCapacity,
                            s->FreeSpaceInBytes, s->AccessCapability != 0});
    }
    return storages;
}

MtpStorage MtpDevice::Storage(std::uint32_t id) {
    for (auto& storage : Storages()) {
        if (storage.id == id) return storage;
    }
    throw MtpFailure("The storage of the phone " + name_ + " is gone", true);
}

std::vector<MtpEntry> MtpDevice::List(std::uint32_t storage, std::uint32_t parent) {
    // An error left from an earlier call would make an empty folder look like a failed listing.
    LIBMTP_Clear_Errorstack(device_.get());
    FileList files(LIBMTP_Get_Files_And_Folders(device_.get(), storage, parent));
    // An empty folder and a failure both give no list; only a failure leaves errors.
    if (!files && LIBMTP_Get_Errorstack(device_.get())) Fail("A folder on the phone cannot be listed");
    std::vector<MtpEntry> entries;
    for (const LIBMTP_file_t* file = files.get(); file; file = file->next) {
        entries.push_back({file->item_id, file->filename ? file->filename : "", file->filesize,
                           file->filetype == LIBMTP_FILETYPE_FOLDER});
    }
    return entries;
}

std::optional<MtpEntry> MtpDevice::Describe(std::uint32_t id) {
    FileList file(LIBMTP_Get_Filemetadata(device_.get(), id));
    // An id the device does not know is an ordinary answer here, given as nullopt, so its errors
    // are dropped rather than reported.
    LIBMTP_Clear_Errorstack(device_.get());
    if (!file) return std::nullopt;
    return MtpEntry{file->item_id, file->filename ? file->filename : "", file->filesize,
                    file->filetype == LIBMTP_FILETYPE_FOLDER};
}

std::uint32_t MtpDevice::MakeFolder(const std::string& name, std::uint32_t parent, std::uint32_t storage) {
    // libmtp takes a writable name, so it gets a copy and the caller's text stays as it was.
    std::string copy = name;
    // libmtp may shorten the name to fit the device; the caller checks what it got.
    const std::uint32_t id =
        LIBMTP_Create_Folder(device_.get(), copy.data(), parent == kMtpStorageTop ? 0 : parent, storage);
    if (id == 0) Fail("The folder " + name + " cannot be made on the phone");
    return id;
}

std::uint32_t MtpDevice::Send(int fd, std::uint64_t size, const std::string& name, std::uint32_t parent,
                              std::uint32_t storage, std::uint32_t& sent) {
    LIBMTP_file_t* file = LIBMTP_new_file_t();
    // Owns the file record on every way out, including the throw below, and frees the duplicated
    // name with it.
    FileList owned(file);
    file->filename = strdup(name.c_str());
    file->filesize = size;
    file->filetype = TypeOf(name);
    // For creating objects libmtp names the top of a storage 0, while listing takes 0xFFFFFFFF, so
    // the constant is translated here and in MakeFolder.
    file->parent_id = parent == kMtpStorageTop ? 0 : parent;
    file->storage_id = storage;
    LIBMTP_Clear_Errorstack(device_.get());
    const int result = LIBMTP_Send_File_From_File_Descriptor(device_.get(), fd, file, nullptr, nullptr);
    // Set before the result is checked: after a failed send, this id is how the caller finds the
    // partial object. It stays 0 when the device made none.
    sent = file->item_id;
    if (result != 0) Fail("The phone did not take " + name);
    return file->item_id;
}

void MtpDevice::Delete(std::uint32_t id) {
    if (LIBMTP_Delete_Object(device_.get(), id) != 0) Fail("An object on the phone cannot be deleted");
}

void MtpDevice::Download(std::uint32_t id, int fd) {
    if (LIBMTP_Get_File_To_File_Descriptor(device_.get(), id, fd, nullptr, nullptr) != 0) {
        Fail("A file on the phone cannot be read");
    }
}

}  // namespace velbrook
