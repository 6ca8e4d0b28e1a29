/*
 * Checks a copy in pieces of 1 MiB, stopping at the first difference. A tag is compared first,
 * then the song's audio, each file read at its own offset.
 */
#include "copy_engine/CopyComparer.h"

#include <algorithm>
#include <cstring>

namespace velbrook {

namespace {

constexpr std::int64_t kPieceBytes = 1 << 20;

}  // namespace

bool CopyComparer::HoldsTheSameBytes(ByteFile& copy, const std::string& source, const CardTag* tag) {
    const auto song = api_.OpenForReading(source);
    const std::int64_t from = tag ? tag->audioStart : 0;
    const std::int64_t to = tag ? static_cast<std::int64_t>(tag->bytes.size()) : 0;
    const std::int64_t length = song->Length() - from;
    // With a 4,096-byte tag and audio from byte 1,000 of a 10,000-byte song, the copy must have
    // 13,096 bytes. Equal lengths keep the reads below within the copy.
    if (copy.Length() != to + length) return false;
    found_.resize(static_cast<std::size_t>(std::max(kPieceBytes, to)));
    if (to > 0) {
        copy.ReadAt(0, std::span(found_.data(), static_cast<std::size_t>(to)));
        if (std::memcmp(tag->bytes.data(), found_.data(), static_cast<std::size_t>(to)) != 0) return false;
    }
    wanted_.resize(static_cast<std::size_t>(kPieceBytes));
    for (std::int64_t offset = 0; offset < length; offset += kPieceBytes) {
        const auto size = static_cast<std::size_t>(std::min(kPieceBytes, length - offset));
        song->ReadAt(from + offset, std::span(wanted_.data(), size));
        copy.ReadAt(to + offset, std::span(found_.data(), size));
        if (std::memcmp(wanted_.data(), found_.data(), size) != 0) return false;
    }
    return true;
}

}  // namespace velbrook
