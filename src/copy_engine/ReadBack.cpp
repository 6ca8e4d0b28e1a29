/*
 * Compares a copy with its source piece by piece, after their lengths, so a copy of another length
 * is refused before its bytes are read.
 */
#include "copy_engine/ReadBack.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velbrook {

namespace {

constexpr std::int64_t kPieceBytes = 1 << 20;

}  // namespace

bool HoldsTheSameBytes(WindowsApi& api, ByteFile& copy, const std::string& source) {
    const auto song = api.OpenForReading(source);
    const std::int64_t length = song->Length();
    if (copy.Length() != length) return false;
    // No larger than the song needs; an empty one skips the loop and counts as equal.
    std::vector<std::byte> wanted(static_cast<std::size_t>(std::min(kPieceBytes, length)));
    std::vector<std::byte> found(wanted.size());
    for (std::int64_t offset = 0; offset < length; offset += kPieceBytes) {
        // The last piece may be shorter: 1,500,000 bytes are read as 1,048,576 and 451,424.
        const auto size = static_cast<std::size_t>(std::min(kPieceBytes, length - offset));
        song->ReadAt(offset, std::span(wanted.data(), size));
        copy.ReadAt(offset, std::span(found.data(), size));
        if (std::memcmp(wanted.data(), found.data(), size) != 0) return false;
    }
    return true;
}

}  // namespace velbrook
