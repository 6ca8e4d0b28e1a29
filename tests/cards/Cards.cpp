/*
 * Makes and takes down the mounted cards that tests copy onto, largely by running system tools
 * through `Run` and `CommandOutput`. The two image-backed cards go the same way: size a file,
 * format it, attach it to a loop device, mount that device. Each step needs the one before it, and
 * the first that fails stores a reason and leaves the card not ready. From then on `mounted_` says
 * whether there is anything to unmount, and the destructors unmount before they release the loop
 * device. The fake-capacity card is held up by a child process instead, whose id also stands for
 * its readiness.
 */
#include "cards/Cards.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace velbrook::test {

namespace fs = std::filesystem;

namespace {

// The braces make the redirection cover the whole command; without them, in `a && b`, only `b`
// would be silenced.
bool Run(const std::string& command) { return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

// The exit status is dropped, and a pipe that cannot be opened gives an empty string, so callers
// must read success from the text itself.
std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        ::pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void TmpfsCard::Detach() {
    ::umount2(folder_.c_str(), MNT_DETACH);
    // From here on `Remount()` answers false: what the memory held cannot be mounted again.
    detached_ = true;
}

ExfatCard::ExfatCard(const std::string& folder, const std::string& image, std::uint64_t bytes,
                     const std::string& cluster)
    : folder_(folder), image_(image) {
    fs::create_directories(folder);
    if (!Run("command -v mkfs.exfat && command -v mount.exfat-fuse && command -v losetup")) {
        reason_ = "mkfs.exfat, mount.exfat-fuse or losetup is not installed";
        return;
    }
    // `truncate` sets the size without writing data, so the image takes disk room only as blocks
    // are used.
    Run("truncate -s " + std::to_string(bytes) + " '" + image + "'");
    if (!Run("mkfs.exfat " + (cluster.empty() ? "" : "-c " + cluster + " ") + "'" + image + "'")) {
        reason_ = "mkfs.exfat failed";
        return;
    }
    // `losetup` prints the device it picked. Its errors are discarded, so an empty string can only
    // mean that nothing was attached.
    loop_ = CommandOutput("losetup -f --show '" + image + "' 2>/dev/null");
    if (loop_.empty()) {
        reason_ = "no loop device could be attached (needs root)";
        return;
    }
    if (!Mount()) reason_ = "mount.exfat-fuse failed (needs root and /dev/fuse)";
}

ExfatCard::~ExfatCard() {
    Unmount();
    if (!loop_.empty()) Run("losetup -d " + loop_);
}

bool ExfatCard::Mount() {
    mounted_ = Run("mount.exfat-fuse " + loop_ + " '" + folder_ + "'");
    return mounted_;
}

void ExfatCard::Unmount() {
    if (!mounted_) return;
    // The lazy unmount runs only when the plain one is refused, for instance because a file on the
    // card is still open.
    Run("umount '" + folder_ + "'") || Run("umount -l '" + folder_ + "'");
    mounted_ = false;
}

bool ExfatCard::Remount() {
    Unmount();
    return Mount();
}

void ExfatCard::Detach() {
    // A lazy unmount takes the folder away at once, even with files open. Clearing `mounted_`
    // keeps the destructor from unmounting a second time.
    if (mounted_) Run("umount -l '" + folder_ + "'");
    mounted_ = false;
}

// The space after the device ends the match: with /dev/loop1 the pattern does not hit the driver
// of /dev/loop10. `mounted_` stays true, because the dead mount is still in place and `Remount()`
// must clear it first.
void ExfatCard::KillDriver() { Run("pkill -KILL -f 'exfat-fuse " + loop_ + " '"); }

namespace {

bool IsFat(KernelCard::Format format) { return format != KernelCard::Format::Exfat; }

}  // namespace

KernelCard::KernelCard(const std::string& folder, const std::string& image, std::uint64_t bytes, Format format)
    : folder_(folder), image_(image), format_(format) {
    fs::create_directories(folder);
    const std::string driver = IsFat(format) ? "vfat" : "exfat";
    // This file lists only drivers already registered, so one that is a module not yet loaded
    // counts as absent.
    if (!Run("grep -qw " + driver + " /proc/filesystems")) {
        reason_ = IsFat(format) ? "this kernel has no vfat driver; scripts/card-lab.sh runs the FAT cases in a "
                                  "user-mode Linux guest"
                                : "this kernel has no exFAT driver of its own; scripts/mtp-lab.sh runs these cases "
                                  "in a QEMU guest with Debian's own kernel";
        return;
    }
    const std::string mkfs = format == Format::Exfat   ? "mkfs.exfat -L CARD"
                             : format == Format::Fat16 ? "mkfs.fat -F 16 -n CARD"
                                                       : "mkfs.fat -F 32 -n CARD";
    Run("truncate -s " + std::to_string(bytes) + " '" + image + "'");
    if (!Run(mkfs + " '" + image + "'")) {
        reason_ = mkfs + " failed";
        return;
    }
    loop_ = CommandOutput("losetup -f --show '" + image + "' 2>/dev/null");
    if (loop_.empty()) {
        reason_ = "no loop device could be attached (needs root)";
        return;
    }
    if (!Mount()) reason_ = "the " + driver + " mount failed";
}

KernelCard::~KernelCard() {
    Unmount();
    if (!loop_.empty()) Run("losetup -d " + loop_);
}

std::string KernelCard::Kind() const {
    switch (format_) {
        case Format::Fat16: return "FAT16";
        case Format::Fat32: return "FAT32";
        case Format::Exfat: break;
    }
    return "exFAT";
}

bool KernelCard::Mount() {
    mounted_ = Run("mount " + MountOptions("rw") + loop_ + " '" + folder_ + "'");
    return mounted_;
}

// The trailing space matters: `Mount()` and `Check()` append the device directly.
std::string KernelCard::MountOptions(const std::string& mode) const {
    return IsFat(format_) ? "-t vfat -o " + mode + ",utf8,shortname=mixed,flush " : "-t exfat -o " + mode + " ";
}

void KernelCard::Unmount() {
    if (!mounted_) return;
    Run("umount '" + folder_ + "'") || Run("umount -l '" + folder_ + "'");
    mounted_ = false;
}

bool KernelCard::Remount() {
    Unmount();
    return Mount();
}

void KernelCard::Detach() {
    if (mounted_) Run("umount -l '" + folder_ + "'");
    mounted_ = false;
}

namespace {

// Makes one shell word of any text. A quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Bytes(FILE* in) {
    std::string bytes;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, got);
    return bytes;
}

// Every file on the card as the mount shows it: its path below the card, and its bytes.
std::vector<std::pair<std::string, std::string>> FilesShown(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) continue;
        std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(entry.path().c_str(), "rb"), &std::fclose);
        if (in) files.emplace_back(fs::relative(entry.path(), folder).string(), Bytes(in.get()));
    }
    return files;
}

}  // namespace

// The order is fixed: the files are read while the card is still mounted, then the unmount writes
// everything out, and only then do fsck and the second reading look at the device. The card is
// left unmounted, so a test that goes on using it must call `Remount()`.
std::string KernelCard::Check() {
    // What the driver showed must be what reached the image: read it back
    // with mtools, without the driver, where mtools can (FAT, at least 65,525
    // clusters for FAT32), else through a fresh read-only mount of the image.
    const auto shown = mounted_ ? FilesShown(folder_) : std::vector<std::pair<std::string, std::string>>{};
    Unmount();
    const std::string fsck = IsFat(format_) ? "fsck.fat -n " : "fsck.exfat -n ";
    std::string found;
    // `CommandOutput` gives no exit status, so the shell turns success into a word. On failure
    // fsck runs again for its message, and the added line break keeps `found` from being empty
    // even if it prints nothing.
    if (CommandOutput(fsck + loop_ + " >/dev/null 2>&1 && echo clean") != "clean") {
        found = CommandOutput(fsck + loop_ + " 2>&1") + "\n";
    }
    // A 24 MiB FAT32 card has at most 49,152 clusters of 512 bytes, below the 65,525 mtools wants,
    // so it takes the mount below.
    const bool mtools = IsFat(format_) && Run("mdir -i " + loop_ + " ::/");
    std::map<std::string, std::string> again;
    // Mounted without `Mount()`, so `mounted_` stays false and this block must unmount by itself.
    if (!mtools && Run("mount " + MountOptions("ro") + loop_ + " '" + folder_ + "'")) {
        for (auto& [path, bytes] : FilesShown(folder_)) again.emplace(path, std::move(bytes));
        Run("umount '" + folder_ + "'");
    }
    for (const auto& [path, bytes] : shown) {
        std::string image;
        if (mtools) {
            std::unique_ptr<FILE, int (*)(FILE*)> read(
                ::popen(("mcopy -n -i " + loop_ + " " + Quoted("::/" + path) + " - 2>/dev/null").c_str(), "r"),
                &::pclose);
            if (read) image = Bytes(read.get());
        } else if (const auto it = again.find(path); it != again.end()) {
            image = it->second;
        }
        if (image != bytes) found += "the image holds other bytes for " + path + "\n";
    }
    return found;
}

namespace {

// The root of a mount has another device number than the folder above it, while a plain folder
// shares its parent's. A folder that cannot be examined counts as not mounted.
bool IsMountPoint(const std::string& folder) {
    struct stat inside {};
    struct stat above {};
    return ::stat(folder.c_str(), &inside) == 0 && ::stat((folder + "/..").c_str(), &above) == 0 &&
           inside.st_dev != above.st_dev;
}

}  // namespace

FakeCapacityCard::FakeCapacityCard(const std::string& folder, const std::string& backing, std::uint64_t realBytes,
                                   std::uint64_t claimedBytes)
    : folder_(folder) {
#ifndef FAKE_CAPACITY_CARD
    reason_ = "built without libfuse3, which the fake-capacity card needs";
#else
    if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        reason_ = "a FUSE card needs root and /dev/fuse";
        return;
    }
    fs::create_directories(folder);
    fs::create_directories(backing);
    const std::string real = std::to_string(realBytes);
    const std::string claimed = std::to_string(claimedBytes);
    driver_ = ::fork();
    // The child becomes the driver. If the exec fails, it leaves by `_exit`, so the test program's
    // exit handlers and buffered output do not run twice.
    if (driver_ == 0) {
        ::execl(FAKE_CAPACITY_CARD, FAKE_CAPACITY_CARD, backing.c_str(), real.c_str(), claimed.c_str(), folder.c_str(),
                "-o", "fsname=fakecard", nullptr);
        ::_exit(127);
    }
    // Waits at most 200 × 25 ms, or 5 seconds, for the mount to appear.
    for (int i = 0; i < 200 && !IsMountPoint(folder); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (IsMountPoint(folder)) return;
    reason_ = "the fake-capacity card did not mount";
    ::kill(driver_, SIGKILL);
    ::waitpid(driver_, nullptr, 0);
    // Makes `Ready()` false and tells the destructor there is no process left to wait for.
    driver_ = -1;
#endif
}

// The unmount comes first because it is what ends the driver; the wait after it then collects the
// process.
FakeCapacityCard::~FakeCapacityCard() {
    if (driver_ <= 0) return;
    Detach();
    ::waitpid(driver_, nullptr, 0);
}

// Leaves `driver_` set, so the destructor can still collect the process. The mount check makes a
// second call do nothing.
void FakeCapacityCard::Detach() {
    if (IsMountPoint(folder_)) Run("umount '" + folder_ + "'") || Run("umount -l '" + folder_ + "'");
}

// A kind not named here gives a tmpfs, which ignores `image`. The result is never null, but the
// card may have failed to mount, so callers ask `Ready()` first.
std::unique_ptr<Card> MakeCard(const std::string& kind, const std::string& folder, const std::string& image,
                               std::uint64_t bytes) {
    if (kind == "exfat") return std::make_unique<ExfatCard>(folder, image, bytes);
    if (kind == "fat32") return std::make_unique<KernelCard>(folder, image, bytes, KernelCard::Format::Fat32);
    if (kind == "kernelexfat") return std::make_unique<KernelCard>(folder, image, bytes, KernelCard::Format::Exfat);
    return std::make_unique<TmpfsCard>(folder, bytes);
}

}  // namespace velbrook::test
