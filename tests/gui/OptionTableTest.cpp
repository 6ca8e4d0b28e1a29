/*
 * Holds every row of the option table against the places that must agree with it: stored settings,
 * command line and help, manual page and options dialog. Each row test takes a row's index and
 * sends a non-default value through one of these places, so a value lost on the way shows up as
 * the default and fails. The help and the manual page are searched for each row's flags, and the
 * last test goes the other way, from the flags in those texts back to the table.
 */
#include "settings/OptionTable.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "command_line/CommandLine.h"
#include "main_window/OptionsDialog.h"
#include "settings/StoredRunOptions.h"
#include "support/TestHost.h"

namespace velbrook {
namespace {

// A value of the row that is not its default.
std::int64_t Another(const OptionRow& row) {
    // The result must differ from the default and still be valid for the row, or the tests below
    // prove nothing. A choice row takes its last choice, or its first when the last is the
    // default: choices 1, 2, 4 with default 4 give 1. A named row's default must therefore not be
    // its highest value.
    switch (row.kind) {
        case OptionKind::Switch: return row.defaultValue == 0 ? 1 : 0;
        case OptionKind::Count: return row.defaultValue + 37;
        case OptionKind::Choice: return row.choices.back() != row.defaultValue ? row.choices.back() : row.choices[0];
        case OptionKind::Formats: return kAllFormats & ~static_cast<std::uint32_t>(MusicFormat::Wav);
        case OptionKind::Named: return row.highest;
    }
    return 0;
}

// The OPTIONS section of the manual page, as its source text.
std::string ManPageOptions() {
    std::ifstream file(std::string(VELBROOK_SOURCE_DIR) + "/data/velbrook.1");
    std::stringstream text;
    text << file.rdbuf();
    const std::string page = text.str();
    // The search for the next heading starts one past this one. If no section follows, the length
    // is larger than the text and substr stops at its end. A missing file or heading makes substr
    // throw, which fails the test.
    const auto start = page.find(".SH OPTIONS");
    return page.substr(start, page.find("\n.SH ", start + 1) - start);
}

// The long flags a text names ("--fresh"), with the manual page's "\-" read as "-".
std::set<std::string> FlagsIn(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    std::set<std::string> flags;
    // A flag has to end in a letter or digit, so a dash that follows it in the text is left out.
    const std::regex flag(R"(--[a-z][a-z0-9-]*[a-z0-9])");
    for (auto word = std::sregex_iterator(text.begin(), text.end(), flag); word != std::sregex_iterator(); ++word) {
        flags.insert(word->str());
    }
    return flags;
}

class OptionTableTest : public testing::TestWithParam<std::size_t> {
protected:
    const OptionRow& Row() const { return OptionTable()[GetParam()]; }
    // The defaults with this row's option set to another value.
    RunOptions Changed() const {
        RunOptions options = DefaultRunOptions();
        Row().set(options, Another(Row()));
        return options;
    }
};

TEST_P(OptionTableTest, IsStoredUnderItsNumber) {
    const OptionRow& row = Row();
    // The first read has to come before any write, as it checks what an empty store gives.
    test::TestHost host;
    Settings settings(*host.factory);
    ASSERT_TRUE(settings.CreateShellObject());
    EXPECT_EQ(row.get(ReadRunOptions(settings)), row.defaultValue) << "nothing stored: the default";
    WriteRunOptions(settings, Changed());
    EXPECT_EQ(settings.ReadSetting(row.number, ""), StoredText(row, Another(row)));
    EXPECT_EQ(row.get(ReadRunOptions(settings)), Another(row));
    // The text starts with digits on purpose: a reader that stopped at the first bad character
    // would take it as 12.
    settings.WriteSetting(row.number, "12x");
    EXPECT_EQ(row.get(ReadRunOptions(settings)), row.defaultValue) << "a text that is no value: the default";
}

TEST_P(OptionTableTest, IsGivenOnTheCommandLineAndInItsHelp) {
    const OptionRow& row = Row();
    std::vector<std::vector<std::string>> lines;
    if (row.kind == OptionKind::Switch) {
        // A switch that is on by default can only be changed by its off flag, so the flag depends
        // on the value wanted.
        lines = {{"fill", Another(row) != 0 ? row.flag : OffFlag(row)}};
    } else if (row.kind == OptionKind::Named) {
        // A named row's value is also the position of its name in the list.
        lines = {{"fill", row.flag, row.named[static_cast<std::size_t>(Another(row))].name}};
    } else {
        lines = {{"fill", row.flag, StoredText(row, Another(row))}};
    }
    for (const auto& line : lines) {
        EXPECT_EQ(row.get(WithFlags(DefaultRunOptions(), ParseCommandLine(line).fill)), Another(row)) << line[1];
    }
    if (row.kind != OptionKind::Switch) {
        EXPECT_THROW(ParseCommandLine({"fill", row.flag, "1000001x"}), UsageError);
        EXPECT_THROW(ParseCommandLine({"fill", row.flag}), UsageError) << "no value";
    }
    const std::string help = FillHelpText();
    const std::string firstLine = std::string(row.help).substr(0, std::string(row.help).find('\n'));
    // The spaces around the flag keep a longer flag that merely begins with it from matching.
    EXPECT_NE(help.find("  " + std::string(row.flag) + " "), std::string::npos);
    EXPECT_NE(help.find(firstLine + "\n"), std::string::npos) << firstLine;
}

TEST_P(OptionTableTest, IsListedInTheManualPage) {
    const std::set<std::string> flags = FlagsIn(ManPageOptions());
    EXPECT_TRUE(flags.contains(Row().flag)) << Row().flag;
    if (Row().kind == OptionKind::Switch) {
        EXPECT_TRUE(flags.contains(OffFlag(Row()))) << OffFlag(Row());
    }
}

TEST_P(OptionTableTest, IsShownAndChosenInTheOptionsDialog) {
    const OptionRow& row = Row();
    const OptionsDialog dialog(Changed(), false, true, nullptr);
    auto* control = dialog.findChild<QWidget*>(QString::fromLatin1(row.objectName));
    ASSERT_NE(control, nullptr) << row.objectName;
    // Controls of other kinds, and lists of rows that are not named, are checked only by the read
    // back at the end.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        EXPECT_EQ(box->text(), QString::fromUtf8(row.label));
        EXPECT_EQ(box->isChecked(), Another(row) != 0);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        EXPECT_EQ(spin->value(), Another(row));
    } else if (auto* list = qobject_cast<QComboBox*>(control); list && row.kind == OptionKind::Named) {
        EXPECT_EQ(list->currentText(), QString::fromUtf8(row.named[static_cast<std::size_t>(Another(row))].title));
    }
    if (*row.label != '\0') {
        // A value's label is a label, a box or a group beside it.
        const QString label = QString::fromUtf8(row.label);
        bool shown = false;
        for (const auto* box : dialog.findChildren<QCheckBox*>()) shown = shown || box->text() == label;
        for (const auto* text : dialog.findChildren<QLabel*>()) shown = shown || text->text() == label;
        for (const auto* group : dialog.findChildren<QGroupBox*>()) shown = shown || group->title() == label;
        EXPECT_TRUE(shown) << row.label;
    }
    // Nothing was touched in the dialog, so it must hand back the value it was opened with.
    EXPECT_EQ(row.get(dialog.Chosen()), Another(row));
}

INSTANTIATE_TEST_SUITE_P(Rows, OptionTableTest, testing::Range<std::size_t>(0, OptionTable().size()),
                         [](const testing::TestParamInfo<std::size_t>& row) {
                             return "Setting" + std::to_string(OptionTable()[row.param].number);
                         });

TEST(OptionTableFlagsTest, TheHelpAndTheManualPageNameNoOptionOutsideTheTable) {
    // These flags belong to no row; a new flag outside the table has to be added here before the
    // texts may name it.
    std::set<std::string> known = {"--source",     "--destination", "--exclude", "--only", "--pin",
                                   "--delete-old", "--keep-old",    "--then",    "--save", "--seed",
                                   "--dry-run",    "--quiet",       "--json",    "--help"};
    for (const OptionRow& row : OptionTable()) {
        known.insert(row.flag);
        if (row.kind == OptionKind::Switch) known.insert(OffFlag(row));
    }
    for (const auto& [where, text] : {std::pair{"fill --help", FillHelpText()}, {"velbrook.1", ManPageOptions()}}) {
        for (const std::string& flag : FlagsIn(text)) EXPECT_TRUE(known.contains(flag)) << flag << " in " << where;
    }
    // Two rows with one number would overwrite each other's stored value.
    std::set<SettingNumber> numbers;
    for (const OptionRow& row : OptionTable())
        EXPECT_TRUE(numbers.insert(row.number).second) << "twice: " << row.number;
}

}  // namespace
}  // namespace velbrook
