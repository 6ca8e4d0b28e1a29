#include "platform/common/Mp3FrameGain.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velbrook {

namespace {

constexpr int kMpeg1 = 1;
constexpr int kMaxGain = 255;
// Bits from a granule's side information to its global gain: part2_3_length and big_values.
constexpr std::size_t kToGlobalGain = 12 + 9;

constexpr std::array<int, 16> kMpeg1Kbps = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<int, 16> kMpeg2Kbps = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};

// One Layer III frame where the walk found it.
struct Frame {
    std::size_t start = 0;
    std::size_t bytes = 0;  // as its header says; the file's last may be cut short
    int version = kMpeg1;   // 1, 2 or 25 for 2.5
    int channels = 2;
    bool crc = false;
    // A Xing, Info or VBRI header: the stream's facts, no audio.
    bool header = false;

    std::size_t SideInfo() const { return start + 4 + (crc ? 2 : 0); }
    std::size_t SideInfoBytes() const {
        if (version == kMpeg1) return channels == 1 ? 17 : 32;
        return channels == 1 ? 9 : 17;
    }
    int Granules() const { return version == kMpeg1 ? 2 : 1; }
    // The bit of the side information where a granule's global gain starts.
    std::size_t GainBit(int granule, int channel) const {
        if (version == kMpeg1) {
            const std::size_t first = 9 + (channels == 1 ? 5 : 3) + 4 * static_cast<std::size_t>(channels);
            return first + static_cast<std::size_t>(granule * channels + channel) * 59 + kToGlobalGain;
        }
        const std::size_t first = 8 + (channels == 1 ? 1 : 2);
        return first + static_cast<std::size_t>(channel) * 63 + kToGlobalGain;
    }
};

bool Starts(std::span<const unsigned char> mp3, std::size_t at, std::string_view text) {
    return at + text.size() <= mp3.size() && std::equal(text.begin(), text.end(), mp3.begin() + at);
}

std::string At(std::size_t offset) { return " at byte " + std::to_string(offset); }

// The frame whose header starts at `at`; throws when there is none.
Frame FrameAt(std::span<const unsigned char> mp3, std::size_t at) {
    if (mp3.size() - at < 4 || mp3[at] != 0xFF || (mp3[at + 1] & 0xE0) != 0xE0) {
        throw Mp3LayoutUnknown("no MPEG audio frame" + At(at));
    }
    const unsigned char b1 = mp3[at + 1];
    const unsigned char b2 = mp3[at + 2];
    const unsigned char b3 = mp3[at + 3];
    const int versionBits = (b1 >> 3) & 3;
    if (versionBits == 1) throw Mp3LayoutUnknown("a frame of no MPEG version" + At(at));
    if (((b1 >> 1) & 3) != 1) throw Mp3LayoutUnknown("a frame that is not Layer III" + At(at));
    Frame frame;
    frame.start = at;
    frame.version = versionBits == 3 ? kMpeg1 : versionBits == 2 ? 2 : 25;
    frame.crc = (b1 & 1) == 0;
    const int bitrateIndex = b2 >> 4;
    const int rateIndex = (b2 >> 2) & 3;
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        throw Mp3LayoutUnknown("a frame of free or unknown bitrate or sample rate" + At(at));
    }
    const int divisor = frame.version == kMpeg1 ? 1 : frame.version == 2 ? 2 : 4;
    const int rate = kMpeg1Rates[static_cast<std::size_t>(rateIndex)] / divisor;
    const int kbps = (frame.version == kMpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[static_cast<std::size_t>(bitrateIndex)];
    const int perSample = frame.version == kMpeg1 ? 144 : 72;
    frame.bytes = static_cast<std::size_t>(perSample * kbps * 1000 / rate + ((b2 >> 1) & 1));
    frame.channels = (b3 >> 6) == 3 ? 1 : 2;
    const std::size_t afterSideInfo = frame.SideInfo() + frame.SideInfoBytes();
    if (afterSideInfo > mp3.size()) throw Mp3LayoutUnknown("a frame cut short" + At(at));
    return frame;
}

// Where a Xing or Info header starts in the stream's first frame: after its
// side information, or where its CRC would be, as LAME puts it in a stream of CRCs.
std::optional<std::size_t> XingAt(std::span<const unsigned char> mp3, const Frame& first) {
    for (const std::size_t at : {first.SideInfo() + first.SideInfoBytes(), first.start + 4 + first.SideInfoBytes()}) {
        if (Starts(mp3, at, "Xing") || Starts(mp3, at, "Info")) return at;
    }
    return std::nullopt;
}

// What may follow the last frame: a tag, or nothing.
bool EndsFrames(std::span<const unsigned char> mp3, std::size_t at) {
    return at == mp3.size() || Starts(mp3, at, "TAG") || Starts(mp3, at, "APETAGEX") || Starts(mp3, at, "LYRICSBEGIN");
}

// Where the audio starts: after the ID3v2 tag, by the size it gives itself.
std::size_t AudioStart(std::span<const unsigned char> mp3) {
    if (!Starts(mp3, 0, "ID3") || mp3.size() < 10) return 0;
    const std::size_t size =
        (std::size_t{mp3[6]} << 21) | (std::size_t{mp3[7]} << 14) | (std::size_t{mp3[8]} << 7) | std::size_t{mp3[9]};
    const bool footer = (mp3[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

// Every frame after the ID3v2 tag, or Mp3LayoutUnknown.
std::vector<Frame> FramesOf(std::span<const unsigned char> mp3) {
    std::vector<Frame> frames;
    std::size_t at = AudioStart(mp3);
    if (at > mp3.size()) throw Mp3LayoutUnknown("an ID3v2 tag larger than the file");
    // Some encoders pad their tag with zeros past its stated size.
    while (at < mp3.size() && mp3[at] == 0) ++at;
    while (!EndsFrames(mp3, at)) {
        Frame frame = FrameAt(mp3, at);
        if (frames.empty()) frame.header = XingAt(mp3, frame).has_value() || Starts(mp3, at + 36, "VBRI");
        frames.push_back(frame);
        // The last frame of a cut file keeps what it has.
        if (mp3.size() - at <= frame.bytes) break;
        at += frame.bytes;
    }
    if (frames.empty() || (frames.size() == 1 && frames.front().header)) {
        throw Mp3LayoutUnknown("no MPEG audio frames");
    }
    return frames;
}

int GainAt(std::span<const unsigned char> mp3, std::size_t sideInfo, std::size_t bit) {
    const std::size_t byte = sideInfo + bit / 8;
    const unsigned shift = static_cast<unsigned>(bit % 8);
    const unsigned pair = (static_cast<unsigned>(mp3[byte]) << 8) | mp3[byte + 1];
    return static_cast<int>((pair >> (8 - shift)) & 0xFF);
}

void SetGainAt(std::span<unsigned char> mp3, std::size_t sideInfo, std::size_t bit, int gain) {
    const std::size_t byte = sideInfo + bit / 8;
    const unsigned shift = static_cast<unsigned>(bit % 8);
    unsigned pair = (static_cast<unsigned>(mp3[byte]) << 8) | mp3[byte + 1];
    pair = (pair & ~(0xFFU << (8 - shift))) | (static_cast<unsigned>(gain) << (8 - shift));
    mp3[byte] = static_cast<unsigned char>(pair >> 8);
    mp3[byte + 1] = static_cast<unsigned char>(pair & 0xFF);
}

void ForEachGain(const std::vector<Frame>& frames, const std::function<void(const Frame&, std::size_t)>& gain) {
    for (const Frame& frame : frames) {
        if (frame.header) continue;
        for (int granule = 0; granule < frame.Granules(); ++granule) {
            for (int channel = 0; channel < frame.channels; ++channel) gain(frame, frame.GainBit(granule, channel));
        }
    }
}

// MPEG audio's CRC-16: polynomial 0x8005, from all ones, high bit first.
std::uint16_t FrameCrc(std::span<const unsigned char> bytes, std::uint16_t crc = 0xFFFF) {
    for (const unsigned char byte : bytes) {
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
        }
    }
    return crc;
}

// The CRC-16 LAME's header uses: the same polynomial reflected, from zero.
std::uint16_t LameCrc(std::span<const unsigned char> bytes) {
    std::uint16_t crc = 0;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

std::uint32_t BigEndian(std::span<const unsigned char> mp3, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | mp3[at + static_cast<std::size_t>(i)];
    return value;
}

void PutCrc(std::span<unsigned char> mp3, std::size_t at, std::uint16_t crc) {
    mp3[at] = static_cast<unsigned char>(crc >> 8);
    mp3[at + 1] = static_cast<unsigned char>(crc & 0xFF);
}

void RenewFrameCrc(std::span<unsigned char> mp3, const Frame& frame) {
    const std::uint16_t crc =
        FrameCrc(mp3.subspan(frame.SideInfo(), frame.SideInfoBytes()), FrameCrc(mp3.subspan(frame.start + 2, 2)));
    PutCrc(mp3, frame.start + 4, crc);
}

// A LAME header in the Xing or Info frame: its music CRC over the frames
// after it, and its own CRC over the frame up to that.
class LameHeader {
public:
    LameHeader(std::span<const unsigned char> mp3, const Frame& first) {
        const std::optional<std::size_t> found = XingAt(mp3, first);
        if (!found) return;
        const std::size_t xing = *found;
        const std::uint32_t flags = BigEndian(mp3, xing + 4, 4);
        const std::size_t lame =
            xing + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
        if (lame + 36 > first.start + first.bytes || lame + 36 > mp3.size()) return;
        frameStart_ = first.start;
        tagCrcAt_ = lame + 34;
        tagCrcRight_ = LameCrc(mp3.subspan(frameStart_, tagCrcAt_ - frameStart_)) == BigEndian(mp3, tagCrcAt_, 2);
        const std::size_t musicEnd = first.start + BigEndian(mp3, lame + 28, 4);
        musicStart_ = first.start + first.bytes;
        if (musicEnd > musicStart_ && musicEnd <= mp3.size()) {
            musicCrcAt_ = lame + 32;
            musicEnd_ = musicEnd;
            musicCrcRight_ =
                LameCrc(mp3.subspan(musicStart_, musicEnd_ - musicStart_)) == BigEndian(mp3, musicCrcAt_, 2);
        }
    }

    // Puts right again the CRCs that were right before the frames changed.
    void Renew(std::span<unsigned char> mp3) const {
        if (musicCrcRight_) PutCrc(mp3, musicCrcAt_, LameCrc(mp3.subspan(musicStart_, musicEnd_ - musicStart_)));
        if (tagCrcRight_) PutCrc(mp3, tagCrcAt_, LameCrc(mp3.subspan(frameStart_, tagCrcAt_ - frameStart_)));
    }

private:
    std::size_t frameStart_ = 0;
    std::size_t tagCrcAt_ = 0;
    bool tagCrcRight_ = false;
    std::size_t musicStart_ = 0;
    std::size_t musicEnd_ = 0;
    std::size_t musicCrcAt_ = 0;
    bool musicCrcRight_ = false;
};

}  // namespace

GainSteps GainStepsOf(std::span<const unsigned char> mp3) {
    int lowest = kMaxGain;
    int highest = 0;
    ForEachGain(FramesOf(mp3), [&](const Frame& frame, std::size_t bit) {
        const int gain = GainAt(mp3, frame.SideInfo(), bit);
        lowest = std::min(lowest, gain);
        highest = std::max(highest, gain);
    });
    return {lowest, kMaxGain - highest};
}

void AddGainSteps(std::span<unsigned char> mp3, int steps) {
    const std::vector<Frame> frames = FramesOf(mp3);
    const GainSteps room = GainStepsOf(mp3);
    if (steps < -room.down || steps > room.up) throw Mp3LayoutUnknown("its frames' gain cannot move that far");
    const LameHeader lame(mp3, frames.front());
    ForEachGain(frames, [&](const Frame& frame, std::size_t bit) {
        SetGainAt(mp3, frame.SideInfo(), bit, GainAt(mp3, frame.SideInfo(), bit) + steps);
    });
    for (const Frame& frame : frames) {
        if (frame.crc && !frame.header) RenewFrameCrc(mp3, frame);
    }
    lame.Renew(mp3);
}

}  // namespace velbrook
