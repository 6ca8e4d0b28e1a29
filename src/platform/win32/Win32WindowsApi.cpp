/*
 * Answers questions about drives, volumes and files, and does the file work of a copy, through the
 * wide Windows functions. Drive queries first pass IsRoot and then WideRoot, while file paths are
 * converted by ToWidePath. Queries mostly report failure in their result, whereas measuring,
 * opening, creating and moving throw an error whose scope tells whether the source, one file on
 * the card or the card as a whole is at fault. A copy is written to the file from
 * CreateTemporaryBeside and then moved to its real name by PutInPlace.
 */
#include "platform/win32/Win32WindowsApi.h"

#include <cstdio>
#include <random>

#include "common/PathText.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32ByteFile.h"
#include "platform/win32/Win32DestinationHold.h"
#include "platform/win32/Win32Error.h"

namespace velbrook {

namespace {

// Accepts "E:" and "E:\" and nothing longer. The sizes are tested before any character is read, so
// an empty text is simply refused, and WideRoot may rely on a first character being there.
bool IsRoot(const std::string& root) {
    return (root.size() == 2 || (root.size() == 3 && root[2] == '\\')) && root[1] == ':';
}

// Gives both accepted forms as "E:\", because the volume functions want the backslash at the end.
std::wstring WideRoot(const std::string& root) { return std::wstring{static_cast<wchar_t>(root[0]), L':', L'\\'}; }

// A text with no wide counterpart names nothing that can exist.
std::wstring WideOrThrow(const std::string& path, FailureScope scope) {
    auto wide = ToWidePath(path);
    if (!wide) throw FileError("The name is not valid UTF-8: " + path, scope);
    return *wide;
}

std::string ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A buffer that is too small gives a length equal to its size, so only a smaller length is
        // a whole path; otherwise the buffer doubles and the call is repeated. A failure gives 0,
        // which ends the loop too, with an empty text.
        if (length < path.size()) {
            path.resize(length);
            return FromWide(path).value_or(std::string{});
        }
        path.resize(path.size() * 2);
    }
}

// The final path of an open file or folder, links and junctions followed, as "\\?\E:\Music".
std::optional<std::wstring> FinalPath(const std::string& path) {
    const auto wide = ToWidePath(path);
    if (!wide) return std::nullopt;
    // Opening for attributes alone needs no right to read the contents, and the backup flag is
    // what lets CreateFileW open a folder. Full sharing keeps this short look from getting in the
    // way of other users of the file.
    UniqueHandle handle(::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return std::nullopt;
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
    // On success the length leaves out the closing null, but for a short buffer it is the size
    // needed with the null. After resizing to that size, a second success is therefore smaller
    // than the buffer, and anything else counts as failure.
    if (length >= final.size()) {
        final.resize(length);
        length = ::GetFinalPathNameByHandleW(handle.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
    }
    if (length == 0 || length >= final.size()) return std::nullopt;
    // Closing backslashes are then dropped, so the root "\\?\E:\" becomes "\\?\E:" and
    // IsSameOrInside can add exactly one of its own.
    final.resize(length);
    while (final.size() > 1 && final.back() == L'\\') final.pop_back();
    return final;
}

std::wstring Upper(std::wstring text) {
    if (!text.empty()) ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

}  // namespace

unsigned Win32WindowsApi::GetDriveTypeA(const std::string& root) {
    if (!IsRoot(root)) return DRIVE_NO_ROOT_DIR;
    return ::GetDriveTypeW(WideRoot(root).c_str());
}

bool Win32WindowsApi::GetDiskFreeSpaceA(const std::string& root, DiskFreeSpace& space) {
    if (!IsRoot(root)) return false;
    const std::wstring wide = WideRoot(root);
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceW(wide.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters) ||
        !::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr) || sectorsPerCluster == 0 ||
        bytesPerSector == 0) {
        return false;
    }
    // The free clusters from the byte count: it honours quotas, and the
    // cluster count of the older call is capped on large disks.
    const std::int64_t clusterBytes = std::int64_t{sectorsPerCluster} * bytesPerSector;
    // The caller's structure is written only from here on, so a failure leaves it untouched.
    space.sectorsPerCluster = sectorsPerCluster;
    space.bytesPerSector = bytesPerSector;
    // With 64 sectors of 512 bytes a cluster is 32768 bytes, and 1000000000 available bytes give
    // 30517 clusters; the part of a cluster left over is dropped. The zero checks above keep this
    // division defined.
    space.numberOfFreeClusters = static_cast<std::int64_t>(available.QuadPart) / clusterBytes;
    return true;
}

std::uint32_t Win32WindowsApi::GetUserDefaultLCID() { return ::GetUserDefaultLCID(); }

std::uint32_t Win32WindowsApi::GetLogicalDrives() { return ::GetLogicalDrives(); }

bool Win32WindowsApi::GetVolumeInformationA(const std::string& root, std::string& label) {
    if (!IsRoot(root)) return false;
    wchar_t name[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationW(WideRoot(root).c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)) {
        return false;
    }
    // A label that cannot be converted reads as empty, and the call still succeeds.
    label = FromWide(name).value_or(std::string{});
    return true;
}

std::string Win32WindowsApi::VolumeIdentity(const std::string& root) {
    if (!IsRoot(root)) return {};
    DWORD serial = 0;
    if (!::GetVolumeInformationW(WideRoot(root).c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return {};
    // Written as Linux shows a FAT or exFAT volume's UUID, so a card reads the same on both.
    char text[16];
    // The serial 0x1A2B3C4D gives "1A2B-3C4D": upper half first, each half padded to four digits.
    // That is nine characters and a null, well within the buffer.
    std::snprintf(text, sizeof text, "%04lX-%04lX", static_cast<unsigned long>(serial >> 16),
                  static_cast<unsigned long>(serial & 0xFFFF));
    return std::string("uuid:") + text;
}

std::uint32_t Win32WindowsApi::GetFileAttributesA(const std::string& path) {
    const auto wide = ToWidePath(path);
    // A path that cannot be converted gives the same answer as a file that is not there.
    if (!wide) return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesW(wide->c_str());
}

std::string Win32WindowsApi::ProgramFolder() {
    const std::string path = ModulePath();
    const auto slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string("C:\\") : path.substr(0, slash);
}

std::string Win32WindowsApi::ProgramBaseName() { return WithoutWindowsExtension(GetFileName(ModulePath())); }

bool Win32WindowsApi::FindOrdinaryFile(const std::string& path) {
    const auto wide = ToWidePath(path);
    // A closing backslash marks a folder's path, so it is refused without asking Windows.
    if (!wide || path.empty() || path.back() == '\\') return false;
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    constexpr DWORD kNotOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotOrdinary) == 0;
}

std::int64_t Win32WindowsApi::FileLength(const std::string& path) {
    const std::wstring wide = WideOrThrow(path, FailureScope::SourceFile);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        throw SourceError("Cannot measure", path, ::GetLastError());
    }
    // The attribute call succeeds for folders as well, so they have to be turned away explicitly.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        throw FileError("Cannot measure " + path + ": it is a folder", FailureScope::SourceFile);
    }
    // The upper half is widened before the shift, which would not fit in 32 bits: halves 1 and 5
    // give 4294967301.
    return static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

std::int64_t Win32WindowsApi::LargestFileBytes(const std::string& root) {
    // Zero stands for no known limit, and is also the answer for a bad root or a volume that
    // cannot be read.
    if (!IsRoot(root)) return 0;
    wchar_t system[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationW(WideRoot(root).c_str(), nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1)) {
        return 0;
    }
    // "FAT" and "FAT32"; exFAT has no such limit.
    return std::wstring_view(system).starts_with(L"FAT") ? kLargestFatFile : 0;
}

std::string Win32WindowsApi::FileSystemName(const std::string& root) {
    if (!IsRoot(root)) return {};
    wchar_t system[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationW(WideRoot(root).c_str(), nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1)) {
        return {};
    }
    return FromWide(system).value_or(std::string{});
}

std::unique_ptr<ByteFile> Win32WindowsApi::OpenForReading(const std::string& path) {
    const std::wstring wide = WideOrThrow(path, FailureScope::SourceFile);
    // Sharing is as wide as it can be, so other programs may go on reading, writing, renaming or
    // deleting the source while it is open. The scan flag tells the cache to expect reading from
    // front to back.
    UniqueHandle handle(::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle) throw SourceError("Cannot open", path, ::GetLastError());
    return std::make_unique<Win32ByteFile>(std::move(handle), path, false);
}

std::unique_ptr<ByteFile> Win32WindowsApi::CreateTemporaryBeside(const std::string& beside) {
    const auto slash = beside.find_last_of('\\');
    if (slash == std::string::npos) throw FileError("Cannot create a file beside " + beside, FailureScope::Card);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator for each thread, seeded at its first use, so threads need no lock between
    // them.
    thread_local std::mt19937 random{std::random_device{}()};
    // The array's size counts the closing null: 62 characters make a size of 63, and the last
    // index to pick is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    // Starts as a name clash so that the loop is entered. Only another clash leads to a new name;
    // any other error ends the loop at once, and so does the hundredth clash.
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        std::string name = ".velbrook-";
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        // The name goes into the folder of `beside`: "E:\Music\a.mp3" keeps "E:\Music\". This puts
        // both names on one volume, which the move in PutInPlace depends on. CREATE_NEW below
        // refuses a name already taken, so an existing file is not overwritten.
        const std::string path = beside.substr(0, slash + 1) + name + ".tmp";
        const std::wstring wide = WideOrThrow(path, FailureScope::Card);
        // Shared for reading: the copy is read back past the cache through a handle of its own.
        UniqueHandle handle(::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (handle) return std::make_unique<Win32ByteFile>(std::move(handle), path, true);
        error = ::GetLastError();
    }
    // The room check found room for the song: what is full is the folder's
    // table of entries (the root of a FAT16 card).
    if (error == ERROR_CANNOT_MAKE) {
        // A root keeps its backslash: "E:\a.mp3" names "E:\", while "E:\Music\a.mp3" names
        // "E:\Music".
        const std::string folder = beside.substr(0, slash == 2 ? slash + 1 : slash);
        throw FileError("The folder " + folder + " on the card can take no more files", FailureScope::Card,
                        FailureCause::FolderFull);
    }
    // The name tried is the run's own: one refused says nothing of the song's.
    throw CardError("Cannot create a file beside", beside, error,
                    RefusesTheName(error) ? FailureScope::Card : CardScopeOf(error));
}

bool Win32WindowsApi::DeleteFileA(const std::string& path) {
    const auto wide = ToWidePath(path);
    return wide && ::DeleteFileW(wide->c_str());
}

void Win32WindowsApi::PutInPlace(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = WideOrThrow(from, FailureScope::Card);
    const std::wstring wideTo = WideOrThrow(to, FailureScope::CardFile);
    // Replaces a file already there and returns only once the move has reached the disk. Copying
    // between volumes is not allowed for, so `from` must be on the same volume as `to`.
    if (!::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Read at once, before building the message can make calls that change it.
        const DWORD error = ::GetLastError();
        throw CardError("Cannot put the copy in place as", to, error, CardScopeOf(error));
    }
}

std::unique_ptr<DestinationHold> Win32WindowsApi::HoldDestination(const std::string& folder) {
    return std::make_unique<Win32DestinationHold>(*this, folder);
}

bool Win32WindowsApi::IsSameOrInside(const std::string& inner, const std::string& outer) {
    const auto innerFinal = FinalPath(inner);
    const auto outerFinal = FinalPath(outer);
    // A path that cannot be opened gives false, so false does not prove that the two folders are
    // apart.
    if (!innerFinal || !outerFinal) return false;
    const std::wstring innerKey = Upper(*innerFinal);
    const std::wstring outerKey = Upper(*outerFinal);
    // The added backslash makes the match end at a whole name: "E:\MUSIC2" is not inside
    // "E:\MUSIC", but "E:\MUSIC\A" is.
    return innerKey == outerKey || innerKey.starts_with(outerKey + L"\\");
}

}  // namespace velbrook
