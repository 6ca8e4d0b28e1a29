#include "copy_engine/CopyComparer.h"

#include <algorithm>
#include <cstring>

namespace velbrook {

namespace {

constexpr std::int64_t kPieceBytes = 1 << 20;

}  // namespace

bool CopyComparer::HoldsTheSameBytes(ByteFile& copy, const std::string& source) {
    const auto song = api_.OpenForReading(source);
    const std::int64_t length = song->Length();
    if (copy.Length() != length) return false;
    wanted_.resize(static_cast<std::size_t>(kPieceBytes));
    found_.resize(wanted_.size());
    for (std::int64_t offset = 0; offset < length; offset += kPieceBytes) {
        const auto size = static_cast<std::size_t>(std::min(kPieceBytes, length - offset));
        song->ReadAt(offset, std::span(wanted_.data(), size));
        copy.ReadAt(offset, std::span(found_.data(), size));
        if (std::memcmp(wanted_.data(), found_.data(), size) != 0) return false;
    }
    return true;
}

}  // namespace velbrook
