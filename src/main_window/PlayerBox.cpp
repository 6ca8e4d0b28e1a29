/*
 * Lets the user pick the card's player and, for the Custom one, set its limits by hand. The
 * control states are the data: Shown() copies them into a default RunOptions through Apply(), and
 * LimitsOf turns that into the limits described under the list. When the user picks a player, that
 * text is refreshed first and the limits then go to the owner's callback. The owner calls Apply()
 * itself to collect the result.
 */
#include "main_window/PlayerBox.h"

#include <tuple>

#include "settings/OptionTable.h"

namespace velbrook {

namespace {

// The Custom player's limits that are counts, as the grid shows them.
constexpr SettingNumber kCountedLimits[] = {kMaxFoldersSetting,       kMaxNameBytesSetting, kMaxPlaylistEntriesSetting,
                                            kMaxPlaylistBytesSetting, kMaxSongsSetting,     kMaxLevelsSetting,
                                            kMaxPlaylistsSetting,     kMaxArtSideSetting,   kMaxArtKBSetting};

// The index of a title is the value stored for it: Apply() writes currentIndex() straight back, so
// row.named must be in value order and value must be a valid index.
void FillNamedBox(QComboBox& box, const OptionRow& row, std::int64_t value) {
    box.setObjectName(QString::fromLatin1(row.objectName));
    for (std::size_t i = 0; i < row.named.size(); ++i) {
        box.addItem(QString::fromUtf8(row.named[i].title), static_cast<int>(i));
    }
    box.setCurrentIndex(static_cast<int>(value));
}

}  // namespace

PlayerBox::PlayerBox(const RunOptions& options, std::function<void(const PlayerLimits&)> chosen, QWidget* parent)
    : QGroupBox(parent), chosen_(std::move(chosen)) {
    setObjectName(QStringLiteral("grpPlayer"));
    setTitle(QStringLiteral("The card's player"));
    SetUpPlayer(options);
    SetUpLimits(options);
    playerRow_.addWidget(&playerLabel_);
    playerRow_.addWidget(&player_);
    playerRow_.addStretch();
    layout_.addLayout(&playerRow_);
    layout_.addWidget(&limits_);
    layout_.addWidget(&customLimits_);
    limitsGrid_.setContentsMargins(0, 0, 0, 0);
    // Comes last because it reads the controls through Shown(), and they have to be filled by
    // then.
    ShowLimits();
}

void PlayerBox::SetUpPlayer(const RunOptions& options) {
    const OptionRow& row = OptionRowOf(kPlayerSetting);
    FillNamedBox(player_, row, options.player);
    playerLabel_.setText(QString::fromUtf8(row.label));
    playerLabel_.setBuddy(&player_);
    limits_.setObjectName(QStringLiteral("lblPlayerLimits"));
    limits_.setWordWrap(true);
    // A player picked sets the options it implies; one shown at the start changes nothing.
    connect(&player_, &QComboBox::activated, this, [this] {
        // The activated signal comes from the user's picks, also of the entry already shown, and
        // not from setCurrentIndex.
        ShowLimits();
        chosen_(LimitsOf(Shown()));
    });
}

void PlayerBox::SetUpLimits(const RunOptions& options) {
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        const OptionRow& row = OptionRowOf(kCountedLimits[i]);
        counts_[i].setParent(&customLimits_);
        countLabels_[i].setParent(&customLimits_);
        counts_[i].setObjectName(QString::fromLatin1(row.objectName));
        counts_[i].setRange(static_cast<int>(row.lowest), static_cast<int>(row.highest));
        // A spin box shows this text at its minimum, so the lowest value of each row has to be the
        // one that means no limit.
        counts_[i].setSpecialValueText(QStringLiteral("no limit"));
        counts_[i].setValue(static_cast<int>(row.get(options)));
        countLabels_[i].setText(QString::fromUtf8(row.label));
        countLabels_[i].setBuddy(&counts_[i]);
        const auto line = static_cast<int>(i / 2);
        const auto column = static_cast<int>(i % 2) * 2;
        limitsGrid_.addWidget(&countLabels_[i], line, column);
        limitsGrid_.addWidget(&counts_[i], line, column + 1);
    }
    const int last = static_cast<int>((counts_.size() + 1) / 2);
    for (const auto& [label, box, number, line] :
         {std::tuple{&charactersLabel_, &characters_, kNameCharactersSetting, last},
          std::tuple{&fileSystemsLabel_, &fileSystems_, kFileSystemsSetting, last + 1}}) {
        const OptionRow& row = OptionRowOf(number);
        FillNamedBox(*box, row, row.get(options));
        label->setText(QString::fromUtf8(row.label));
        label->setBuddy(box);
        limitsGrid_.addWidget(label, line, 0);
        limitsGrid_.addWidget(box, line, 1, 1, 3);
    }
    const OptionRow& others = OptionRowOf(kCountOtherFilesSetting);
    countOtherFiles_.setObjectName(QString::fromLatin1(others.objectName));
    countOtherFiles_.setText(QString::fromUtf8(others.label));
    countOtherFiles_.setChecked(others.get(options) != 0);
    limitsGrid_.addWidget(&countOtherFiles_, last + 2, 0, 1, 4);
}

RunOptions PlayerBox::Shown() const {
    RunOptions options;
    Apply(options);
    return options;
}

void PlayerBox::ShowLimits() {
    const bool custom = player_.currentIndex() == static_cast<int>(Player::Custom);
    // Custom's limits are kept whatever the player, and shown only for Custom.
    customLimits_.setVisible(custom);
    const PlayerLimits limits = LimitsOf(Shown());
    if (custom) {
        limits_.setText(QStringLiteral("Set its limits here; its songs per folder and its formats further down."));
    } else if (player_.currentIndex() == static_cast<int>(Player::Any)) {
        limits_.setText(QStringLiteral("No limits: the card is filled as the options below say."));
    } else {
        limits_.setText(QString::fromUtf8("Limits: " + DescribeLimits(limits) + "."));
    }
}

// Writes just the fields this box owns, so OptionsDialog::Chosen() can call it on a partly filled
// object. The custom limits are written whichever player is picked, and so survive a switch to
// another one.
void PlayerBox::Apply(RunOptions& options) const {
    options.player = player_.currentIndex();
    for (std::size_t i = 0; i < counts_.size(); ++i) OptionRowOf(kCountedLimits[i]).set(options, counts_[i].value());
    options.nameCharacters = characters_.currentIndex();
    options.fileSystems = fileSystems_.currentIndex();
    options.countOtherFiles = countOtherFiles_.isChecked();
}

// Lists the controls in the order they are placed, for the dialog's tab order. Custom's controls
// are included even while hidden; Qt passes over hidden widgets when tabbing.
std::vector<QWidget*> PlayerBox::Controls() {
    std::vector<QWidget*> controls = {&player_};
    for (auto& count : counts_) controls.push_back(&count);
    controls.push_back(&characters_);
    controls.push_back(&fileSystems_);
    controls.push_back(&countOtherFiles_);
    return controls;
}

}  // namespace velbrook
