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

std::unique_ptr<Card> MakeCard(const std::string& kind, const std::string& folder, const std::string& image,
                               std::uint64_t bytes) {
    if (kind == "exfat") return std::make_unique<ExfatCard>(folder, image, bytes);
    return std::make_unique<TmpfsCard>(folder, bytes);
}

}  // namespace velbrook::test
