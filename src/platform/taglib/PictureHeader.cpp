/*
 * Finds a picture's kind and pixel size from its leading bytes, without decoding it. The signature
 * selects the PNG or JPEG reader, which fills the facts in place and stops early when the bytes
 * run out, so a truncated picture still has its kind. With another signature only the byte count
 * is set.
 */
#include "platform/taglib/PictureHeader.h"

#include <algorithm>
#include <array>

namespace velbrook {

namespace {

// Does no range check; callers compare with the size first.
unsigned Byte(std::span<const std::byte> bytes, std::size_t at) { return std::to_integer<unsigned>(bytes[at]); }

std::int32_t BigEndian(std::span<const std::byte> bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | Byte(bytes, at + i);
    // The top bit is dropped so that a four-byte value cannot turn negative.
    return static_cast<std::int32_t>(value & 0x7FFFFFFF);
}

bool StartsWith(std::span<const std::byte> bytes, std::initializer_list<unsigned> magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](unsigned a, std::byte b) { return a == std::to_integer<unsigned>(b); });
}

void ReadPng(std::span<const std::byte> bytes, PictureFacts& facts) {
    facts.kind = PictureFacts::Kind::Png;
    // The signature, then IHDR's length and name, then its width and height.
    if (bytes.size() < 24) return;
    facts.width = BigEndian(bytes, 16, 4);
    facts.height = BigEndian(bytes, 20, 4);
}

// The markers from SOI to the first start of frame: SOF0 and SOF1 are
// baseline (sequential), SOF2 progressive; their segment holds the size.
void ReadJpeg(std::span<const std::byte> bytes, PictureFacts& facts) {
    facts.kind = PictureFacts::Kind::Jpeg;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (Byte(bytes, at) != 0xFF) return;
        const unsigned marker = Byte(bytes, at + 1);
        if (marker == 0xFF) {
            // Extra 0xFF bytes may pad the space before a marker; step over one and look again.
            ++at;
            continue;
        }
        const auto length = static_cast<std::size_t>(BigEndian(bytes, at + 2, 2));
        // C4, C8 and CC lie in the range but do not start a frame.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // Marker 2, length 2, precision 1, height 2 and width 2 make nine bytes.
            if (at + 9 > bytes.size()) return;
            facts.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            facts.height = BigEndian(bytes, at + 5, 2);
            facts.width = BigEndian(bytes, at + 7, 2);
            return;
        }
        // The length counts its own two bytes but not the marker's: 16 moves on by 18. Even length
        // 0 advances, so the loop ends.
        at += 2 + length;
    }
}

}  // namespace

PictureFacts PictureHeader(std::span<const std::byte> bytes) {
    PictureFacts facts;
    facts.bytes = static_cast<std::int64_t>(bytes.size());
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        ReadPng(bytes, facts);
    } else if (StartsWith(bytes, {0xFF, 0xD8})) {
        ReadJpeg(bytes, facts);
    }
    return facts;
}

}  // namespace velbrook
