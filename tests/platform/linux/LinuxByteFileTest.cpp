#include "platform/linux/LinuxByteFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <vector>

#include "cards/TmpfsMount.h"
#include "platform/FileError.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;

LinuxByteFile Open(const fs::path& path, int flags, bool destination) {
    return LinuxByteFile(UniqueFd(::open(path.c_str(), flags | O_CLOEXEC, 0644)), path.string(), destination);
}

// Copies `source` whole into a new file `target`, a chunk at a time as a run does.
void CopyWhole(const fs::path& source, const fs::path& target) {
    LinuxByteFile from = Open(source, O_RDONLY, false);
    LinuxByteFile to = Open(target, O_WRONLY | O_CREAT | O_EXCL, true);
    std::vector<std::byte> buffer(4 << 20);
    const std::int64_t length = from.Length();
    for (std::int64_t offset = 0; offset < length; offset += static_cast<std::int64_t>(buffer.size())) {
        const auto size = std::min<std::int64_t>(length - offset, static_cast<std::int64_t>(buffer.size()));
        to.CopyFrom(from, offset, offset, std::span(buffer.data(), static_cast<std::size_t>(size)));
    }
}

// Between two file systems the bytes go through a pipe that the thread keeps
// from song to song: a copy cut off by a full card leaves none of its bytes
// to the next copy, which is whole and the source's own.
TEST(LinuxByteFileTest, ACopyAfterOneThatFailedIsTheSourcesOwn) {
    test::TempDir dir;
    const test::TmpfsMount card((dir / "card"), 1 << 20);
    VELBROOK_REQUIRE_MOUNT(card);
    const test::TmpfsMount library((dir / "library"), 16 << 20);
    VELBROOK_REQUIRE_MOUNT(library);
    test::WriteFile(dir.Path() / "library/big.mp3", 3 << 20, 1);
    test::WriteFile(dir.Path() / "library/small.mp3", 700 << 10, 2);
    try {
        CopyWhole(dir.Path() / "library/big.mp3", dir.Path() / "card/big.mp3");
        ADD_FAILURE() << "3 MiB went onto a card of 1 MiB";
    } catch (const FileError&) {
    }
    fs::remove(dir.Path() / "card/big.mp3");
    CopyWhole(dir.Path() / "library/small.mp3", dir.Path() / "card/small.mp3");
    EXPECT_EQ(test::ReadText(dir.Path() / "card/small.mp3"), test::ReadText(dir.Path() / "library/small.mp3"));
}

}  // namespace
}  // namespace velbrook
