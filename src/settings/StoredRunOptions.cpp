/*
 * Moves RunOptions to and from the numbered settings by walking the option table, so a new row
 * needs no change here. Reading replaces an unusable text with the default without a word;
 * StoredCountOutOfRange exists to tell the caller about two such counts.
 */
#include "settings/StoredRunOptions.h"

#include <charconv>
#include <string>

#include "settings/OptionTable.h"

namespace velbrook {

namespace {

// A stored text that reads as a number (a sign and digits) outside the count's range.
bool NumberOutOfRange(Settings& settings, SettingNumber number) {
    const std::int64_t largest = OptionRowOf(number).highest;
    const std::string text = settings.ReadSetting(number, "0");
    const bool negative = text.starts_with('-');
    const std::string digits = negative ? text.substr(1) : text;
    // Text that is no number, including a lone "-", is not reported here; ReadRunOptions gives it
    // the default.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number beyond 64 bits counts as out of range through the error. "-5" and "1000001" do too,
    // but "-0" does not.
    return error != std::errc{} || (negative && value != 0) || value > largest;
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
    RunOptions options;
    for (const OptionRow& row : OptionTable()) {
        const std::string text = settings.ReadSetting(row.number, StoredText(row, row.defaultValue));
        row.set(options, StoredValue(row, text).value_or(row.defaultValue));
    }
    return options;
}

void WriteRunOptions(Settings& settings, const RunOptions& options) {
    // A failure stops the loop, leaving the rows before it already written.
    for (const OptionRow& row : OptionTable()) settings.WriteSetting(row.number, StoredText(row, row.get(options)));
}

}  // namespace velbrook
