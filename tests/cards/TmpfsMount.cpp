/*
 * Mounts a size-limited tmpfs on construction and detaches it on destruction, keeping a refusal as
 * text instead of throwing it.
 */
#include "cards/TmpfsMount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace velbrook::test {

TmpfsMount::TmpfsMount(const std::string& folder, std::uint64_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        // errno must be read before another call can change it.
        reason_ = std::strerror(errno);
    }
}

TmpfsMount::~TmpfsMount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace velbrook::test
