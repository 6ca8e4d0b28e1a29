#include "settings/StoredRunOptions.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace velbrook {

namespace {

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
    if (songsPerFolderStored && NumberOutOfRange(settings, kSongsPerFolderSetting)) {
        return "The stored number of songs per folder (" + settings.ReadSetting(kSongsPerFolderSetting, "") +
               ") is outside 0 to 1000000. Set it again in Tool > Options.";
    }
    if (keepFreeStored && NumberOutOfRange(settings, kKeepFreeMBSetting)) {
        return "The stored room to keep free on the card (" + settings.ReadSetting(kKeepFreeMBSetting, "") +
               " MB) is outside 0 to 1000000 MB. Set it again in Tool > Options.";
    }
    return {};
}

RunOptions ReadRunOptions(Settings& settings) {
    const RunOptions fallback = kDefaultRunOptions;
    RunOptions options;
    options.freshSongs = ReadSwitch(settings, kFreshSongsSetting, fallback.freshSongs);
    options.safeNames = ReadSwitch(settings, kSafeNamesSetting, fallback.safeNames);
    options.asciiNames = ReadSwitch(settings, kAsciiNamesSetting, fallback.asciiNames);
    options.songsPerFolder =
        static_cast<std::int32_t>(ReadCount(settings, kSongsPerFolderSetting, fallback.songsPerFolder));
    options.skipCompanions = ReadSwitch(settings, kSkipCompanionsSetting, fallback.skipCompanions);
    options.keepFreeMB = ReadCount(settings, kKeepFreeMBSetting, fallback.keepFreeMB);
    options.playlist = ReadSwitch(settings, kPlaylistSetting, fallback.playlist);
    options.verify = ReadSwitch(settings, kVerifySetting, fallback.verify);
    options.copiedFormats = ParseFormatList(settings.ReadSetting(kFormatsSetting, FormatList(fallback.copiedFormats)))
                                .value_or(fallback.copiedFormats);
    options.convert = ReadSwitch(settings, kConvertSetting, fallback.convert);
    const auto bitrate = static_cast<std::int32_t>(ReadCount(settings, kBitrateSetting, fallback.bitrateKbps));
    options.bitrateKbps = std::ranges::find(kBitrates, bitrate) != std::end(kBitrates) ? bitrate : fallback.bitrateKbps;
    options.keepArt = ReadSwitch(settings, kKeepArtSetting, fallback.keepArt);
    options.cacheMB = ReadCount(settings, kCacheMBSetting, fallback.cacheMB);
    options.keepFolders = ReadSwitch(settings, kKeepFoldersSetting, fallback.keepFolders);
    options.balanceArtists = ReadSwitch(settings, kBalanceArtistsSetting, fallback.balanceArtists);
    options.albums = ReadSwitch(settings, kAlbumsSetting, fallback.albums);
    return options;
}

void WriteRunOptions(Settings& settings, const RunOptions& options) {
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    settings.WriteSetting(kFreshSongsSetting, flag(options.freshSongs));
    settings.WriteSetting(kSafeNamesSetting, flag(options.safeNames));
    settings.WriteSetting(kAsciiNamesSetting, flag(options.asciiNames));
    settings.WriteSetting(kSongsPerFolderSetting, std::to_string(options.songsPerFolder));
    settings.WriteSetting(kSkipCompanionsSetting, flag(options.skipCompanions));
    settings.WriteSetting(kKeepFreeMBSetting, std::to_string(options.keepFreeMB));
    settings.WriteSetting(kPlaylistSetting, flag(options.playlist));
    settings.WriteSetting(kVerifySetting, flag(options.verify));
    settings.WriteSetting(kFormatsSetting, FormatList(options.copiedFormats));
    settings.WriteSetting(kConvertSetting, flag(options.convert));
    settings.WriteSetting(kBitrateSetting, std::to_string(options.bitrateKbps));
    settings.WriteSetting(kKeepArtSetting, flag(options.keepArt));
    settings.WriteSetting(kCacheMBSetting, std::to_string(options.cacheMB));
    settings.WriteSetting(kKeepFoldersSetting, flag(options.keepFolders));
    settings.WriteSetting(kBalanceArtistsSetting, flag(options.balanceArtists));
    settings.WriteSetting(kAlbumsSetting, flag(options.albums));
}

}  // namespace velbrook
