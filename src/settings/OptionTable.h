#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "copy_engine/RunOptions.h"
#include "settings/Settings.h"

namespace velbrook {

// How an option's value is written in the store, on the command line and in the dialog.
enum class OptionKind {
    Switch,   // "1" or "0"; --flag and --no-flag; a check box
    Count,    // a decimal number from `lowest` to `highest`; --flag N; a spin box
    Choice,   // one of `choices`, in decimal; --flag N; a list box
    Formats,  // a comma list ("mp3,wma"); --flag LIST; a check box per format
    Named,    // one of `named`, by its place in decimal; --flag NAME; a list box of their titles
};

// A choice known by a name on the command line and a title in the dialog.
struct NamedChoice {
    const char* name;
    const char* title;
};

// One stored option of the Options dialog, the one place it is written down:
// where it is kept, its default and range, how the command line and the
// dialog name it, and the field of RunOptions it sets. Every value is a
// 64-bit number: a switch 0 or 1, the formats as their bits.
struct OptionRow {
    // Kept as the value HKCU\Software\Velbrook\<number>.
    SettingNumber number;
    OptionKind kind;
    std::int64_t defaultValue;
    // A count's range.
    std::int64_t lowest;
    std::int64_t highest;
    // A choice's values.
    std::span<const std::int32_t> choices;
    // A named choice's names, its values being their places.
    std::span<const NamedChoice> named;
    // "--fresh"; a switch's other form is "--no-" and the rest.
    const char* flag;
    // The value's name in fill --help ("N", "MB", "LIST"); empty for a switch.
    const char* valueName;
    // What a count counts, in a usage error ("songs", "MB").
    const char* unit;
    // fill --help's text; each line after the first is indented below the first.
    const char* help;
    // The dialog's control for the value, and its text or its label's (& before the key); empty for none.
    const char* objectName;
    const char* label;
    std::int64_t (*get)(const RunOptions&);
    void (*set)(RunOptions&, std::int64_t);
};

// Every stored option, in the order fill --help lists them.
std::span<const OptionRow> OptionTable();
const OptionRow& OptionRowOf(SettingNumber number);
// What a user who never opened the dialog gets.
RunOptions DefaultRunOptions();

// A value as it is stored.
std::string StoredText(const OptionRow& row, std::int64_t value);
// The value a stored text holds; none when it is no such text or out of range.
std::optional<std::int64_t> StoredValue(const OptionRow& row, std::string_view text);
// The switch's flag that turns it off ("--no-fresh").
std::string OffFlag(const OptionRow& row);
// The value of a named choice's name; none for a name it does not have.
std::optional<std::int64_t> NamedValue(const OptionRow& row, std::string_view name);
// What the option's value may be, for a usage error: "takes 128, 192, 256 or 320".
std::string AllowedValues(const OptionRow& row);

}  // namespace velbrook
