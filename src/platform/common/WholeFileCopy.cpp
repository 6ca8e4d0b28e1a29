/*
 * Copies a file block by block into a PendingFile, then its permissions, and commits last; an
 * exception on the way drops the pending file, which removes itself.
 */
#include "platform/common/WholeFileCopy.h"

#include <algorithm>
#include <vector>

#include "platform/common/PendingFile.h"

namespace velbrook {

namespace {

constexpr std::size_t kCopyBlock = 1 << 20;

}  // namespace

void CopyWholeFile(WindowsApi& api, const std::string& source, const std::string& destination) {
    const auto input = api.OpenForReading(source);
    const std::int64_t length = input->Length();
    PendingFile output(api, destination);
    std::vector<std::byte> block(kCopyBlock);
    // A file of 1,048,577 bytes takes two rounds, of 1,048,576 bytes and 1; an empty one takes
    // none and is still committed.
    for (std::int64_t offset = 0; offset < length;) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(kCopyBlock, length - offset));
        input->ReadAt(offset, std::span(block.data(), size));
        output.File().WriteAt(offset, std::span<const std::byte>(block.data(), size));
        offset += static_cast<std::int64_t>(size);
    }
    output.File().GrantPermissions(input->Permissions());
    output.Commit();
}

}  // namespace velbrook
