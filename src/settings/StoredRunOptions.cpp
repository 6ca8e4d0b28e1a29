#include "settings/StoredRunOptions.h"

#include <charconv>
#include <string>

namespace velbrook {

namespace {

enum Number : std::int32_t {
    kFreshSongs = 5,
    kSafeNames = 6,
    kAsciiNames = 7,
    kSongsPerFolder = 8,
    kSkipCompanions = 9,
    kKeepFreeMB = 10,
    kPlaylist = 11,
    kVerify = 13,
};

// The largest count of songs per folder and of megabytes kept free, as the dialog offers them.
constexpr std::int64_t kLargestCount = 1'000'000;

bool ReadSwitch(Settings& settings, std::int32_t number, bool fallback) {
    const std::string text = settings.ReadSetting(number, fallback ? "1" : "0");
    if (text == "1") return true;
    if (text == "0") return false;
    return fallback;
}

std::int64_t ReadCount(Settings& settings, std::int32_t number, std::int64_t fallback) {
    const std::string text = settings.ReadSetting(number, std::to_string(fallback));
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > kLargestCount) return fallback;
    return value;
}

// A stored text that reads as a number (a sign and digits) outside 0 to kLargestCount.
bool NumberOutOfRange(Settings& settings, std::int32_t number) {
    const std::string text = settings.ReadSetting(number, "0");
    const bool negative = text.starts_with('-');
    const std::string digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error != std::errc{} || (negative && value != 0) || value > kLargestCount;
}

}  // namespace

std::string StoredCountOutOfRange(Settings& settings, bool songsPerFolderStored, bool keepFreeStored) {
    if (songsPerFolderStored && NumberOutOfRange(settings, kSongsPerFolder)) {
        return "The stored number of songs per folder (" + settings.ReadSetting(kSongsPerFolder, "") +
               ") is outside 0 to 1000000. Set it again in Tool > Options.";
    }
    if (keepFreeStored && NumberOutOfRange(settings, kKeepFreeMB)) {
        return "The stored room to keep free on the card (" + settings.ReadSetting(kKeepFreeMB, "") +
               " MB) is outside 0 to 1000000 MB. Set it again in Tool > Options.";
    }
    return {};
}

RunOptions ReadRunOptions(Settings& settings) {
    const RunOptions fallback = kDefaultRunOptions;
    RunOptions options;
    options.freshSongs = ReadSwitch(settings, kFreshSongs, fallback.freshSongs);
    options.safeNames = ReadSwitch(settings, kSafeNames, fallback.safeNames);
    options.asciiNames = ReadSwitch(settings, kAsciiNames, fallback.asciiNames);
    options.songsPerFolder = static_cast<std::int32_t>(ReadCount(settings, kSongsPerFolder, fallback.songsPerFolder));
    options.skipCompanions = ReadSwitch(settings, kSkipCompanions, fallback.skipCompanions);
    options.keepFreeMB = ReadCount(settings, kKeepFreeMB, fallback.keepFreeMB);
    options.playlist = ReadSwitch(settings, kPlaylist, fallback.playlist);
    options.verify = ReadSwitch(settings, kVerify, fallback.verify);
    return options;
}

void WriteRunOptions(Settings& settings, const RunOptions& options) {
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    settings.WriteSetting(kFreshSongs, flag(options.freshSongs));
    settings.WriteSetting(kSafeNames, flag(options.safeNames));
    settings.WriteSetting(kAsciiNames, flag(options.asciiNames));
    settings.WriteSetting(kSongsPerFolder, std::to_string(options.songsPerFolder));
    settings.WriteSetting(kSkipCompanions, flag(options.skipCompanions));
    settings.WriteSetting(kKeepFreeMB, std::to_string(options.keepFreeMB));
    settings.WriteSetting(kPlaylist, flag(options.playlist));
    settings.WriteSetting(kVerify, flag(options.verify));
}

}  // namespace velbrook
