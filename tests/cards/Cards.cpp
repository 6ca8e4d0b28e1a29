#include "cards/Cards.h"

#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace velbrook::test {

namespace fs = std::filesystem;

namespace {

bool Run(const std::string& command) { return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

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
    Run("truncate -s " + std::to_string(bytes) + " '" + image + "'");
    if (!Run("mkfs.exfat " + (cluster.empty() ? "" : "-c " + cluster + " ") + "'" + image + "'")) {
        reason_ = "mkfs.exfat failed";
        return;
    }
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
    Run("umount '" + folder_ + "'") || Run("umount -l '" + folder_ + "'");
    mounted_ = false;
}

bool ExfatCard::Remount() {
    Unmount();
    return Mount();
}

void ExfatCard::Detach() {
    if (mounted_) Run("umount -l '" + folder_ + "'");
    mounted_ = false;
}

void ExfatCard::KillDriver() { Run("pkill -KILL -f 'exfat-fuse " + loop_ + " '"); }

Fat32Card::Fat32Card(const std::string& folder, const std::string& image, std::uint64_t bytes, int fatBits)
    : folder_(folder), image_(image), fatBits_(fatBits) {
    fs::create_directories(folder);
    if (!Run("grep -qw vfat /proc/filesystems")) {
        reason_ = "this kernel has no vfat driver; scripts/card-lab.sh runs the FAT32 cases in a user-mode Linux guest";
        return;
    }
    if (!Run("command -v mkfs.fat && command -v losetup")) {
        reason_ = "mkfs.fat or losetup is not installed";
        return;
    }
    Run("truncate -s " + std::to_string(bytes) + " '" + image + "'");
    if (!Run("mkfs.fat -F " + std::to_string(fatBits) + " -n CARD '" + image + "'")) {
        reason_ = "mkfs.fat failed";
        return;
    }
    loop_ = CommandOutput("losetup -f --show '" + image + "' 2>/dev/null");
    if (loop_.empty()) {
        reason_ = "no loop device could be attached (needs root)";
        return;
    }
    if (!Mount()) reason_ = "the vfat mount failed";
}

Fat32Card::~Fat32Card() {
    Unmount();
    if (!loop_.empty()) Run("losetup -d " + loop_);
}

bool Fat32Card::Mount() {
    mounted_ = Run("mount -t vfat -o utf8,shortname=mixed,flush " + loop_ + " '" + folder_ + "'");
    return mounted_;
}

void Fat32Card::Unmount() {
    if (!mounted_) return;
    Run("umount '" + folder_ + "'") || Run("umount -l '" + folder_ + "'");
    mounted_ = false;
}

bool Fat32Card::Remount() {
    Unmount();
    return Mount();
}

void Fat32Card::Detach() {
    if (mounted_) Run("umount -l '" + folder_ + "'");
    mounted_ = false;
}

std::string Fat32Card::Check() {
    Unmount();
    const std::string verdict = CommandOutput("fsck.fat -n " + loop_ + " >/dev/null 2>&1 && echo clean");
    if (verdict == "clean") return {};
    return CommandOutput("fsck.fat -n " + loop_ + " 2>&1");
}

std::unique_ptr<Card> MakeCard(const std::string& kind, const std::string& folder, const std::string& image,
                               std::uint64_t bytes) {
    if (kind == "exfat") return std::make_unique<ExfatCard>(folder, image, bytes);
    if (kind == "fat32") return std::make_unique<Fat32Card>(folder, image, bytes);
    return std::make_unique<TmpfsCard>(folder, bytes);
}

}  // namespace velbrook::test
