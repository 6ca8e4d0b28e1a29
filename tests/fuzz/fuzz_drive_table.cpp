// The drives file and the mount table, as the user or the kernel may write
// them: any text builds a table whose letters are distinct and whose roots
// read back as themselves.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "platform/linux/DriveTable.h"

namespace {

// One folder for the whole fuzzing run; each input rewrites its two files.
const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/velbrook-fuzz-drives.XXXXXX";
        return std::string(::mkdtemp(pattern));
    }();
    return folder;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velbrook::fuzz::Expect;
    const auto parts = velbrook::fuzz::Parts(data, size);
    Write(Folder() + "/drives", parts[0]);
    Write(Folder() + "/mountinfo", parts.size() > 1 ? parts[1] : std::string{});
    std::ostringstream warnings;
    const auto table = velbrook::DriveTable::Build({.mountInfo = Folder() + "/mountinfo",
                                                    .sysRoot = Folder() + "/sys",
                                                    .driveFile = Folder() + "/drives",
                                                    .diskByLabel = Folder() + "/by-label",
                                                    .diskByUuid = Folder() + "/by-uuid"},
                                                   warnings);
    std::string seen;
    for (const auto& drive : table.Drives()) {
        Expect(drive.letter >= 'A' && drive.letter <= 'Z', "a letter from A to Z");
        Expect(seen.find(drive.letter) == std::string::npos, "each letter once");
        seen += drive.letter;
        Expect(table.Find(drive.letter) != nullptr, "every drive is found by its letter");
        const auto host = table.ToHost(std::string(1, drive.letter) + ":\\");
        Expect(host.has_value() && *host == drive.hostRoot, "a root reads back as its folder");
    }
    return 0;
}
