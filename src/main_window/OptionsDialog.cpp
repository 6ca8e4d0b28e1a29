/*
 * Turns a RunOptions into controls and, once the dialog is accepted, the controls back into a new
 * RunOptions. Construction makes the switches from the option table first, because later steps
 * look them up by setting number, then sets up counts, formats and leveling, and places everything
 * last. Choosing a player tightens other controls through a callback. The dialog stores nothing
 * itself: its caller supplies the pinned playlists through ShowPins and after OK reads Chosen,
 * Pins and ForgetChosen.
 */
#include "main_window/OptionsDialog.h"

#include <tuple>

#include "settings/OptionTable.h"

namespace velbrook {

namespace {

void Name(QWidget& widget, const char* objectName, const char* text = nullptr) {
    widget.setObjectName(QString::fromLatin1(objectName));
    if (auto* box = qobject_cast<QCheckBox*>(&widget); box && text) box->setText(QString::fromUtf8(text));
}

}  // namespace

OptionsDialog::OptionsDialog(const RunOptions& options, bool canForget, bool canConvert, QWidget* parent)
    : QDialog(parent),
      player_(
          options, [this](const PlayerLimits& limits) { PlayerChosen(limits); }, this) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    SetUpSwitches(options);
    SetUpCounts(options);
    // Songs go into numbered folders or into the source's folders, not both.
    QCheckBox& keepFolders = Switch(kKeepFoldersSetting);
    // Numbered folders win when the stored options ask for both: `keepFolders` together with 255
    // songs per folder opens with this box off.
    keepFolders.setChecked(options.keepFolders && options.songsPerFolder == 0);
    const auto exclusive = [this, &keepFolders] {
        perFolder_.setEnabled(!keepFolders.isChecked());
        keepFolders.setEnabled(!perFolder_.isChecked());
    };
    connect(&keepFolders, &QCheckBox::toggled, this, exclusive);
    connect(&perFolder_, &QCheckBox::toggled, this, exclusive);
    // The connections react to later changes only, so the starting state needs this direct call.
    exclusive();
    forget_.setObjectName(QStringLiteral("cmdForget"));
    forget_.setText(QStringLiteral("Forget what was copied to this card"));
    forget_.setEnabled(canForget);
    // Like every other choice here, it takes effect with OK; Cancel leaves the memory as it was.
    forget_.setCheckable(true);
    connect(&forget_, &QPushButton::toggled, this, [this](bool chosen) {
        forget_.setText(chosen ? QStringLiteral("Forgotten when you press OK (click again to keep it)")
                               : QStringLiteral("Forget what was copied to this card"));
    });

    SetUpFormats(options, canConvert);
    SetUpLeveling(options, canConvert);
    // A format box looks up the OK button when it is toggled, so the buttons have to exist before
    // the dialog is used.
    buttons_.setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    PlaceControls();
}

// Makes a box for each switch row but one and files it under its setting number, which is also how
// Chosen writes it back. A switch added to the table gets its box here, but it still has to be
// placed in a layout and given a position in SetTabOrder.
void OptionsDialog::SetUpSwitches(const RunOptions& options) {
    for (const OptionRow& row : OptionTable()) {
        // The Custom player's own switch lives in the player box.
        if (row.kind != OptionKind::Switch || row.number == kCountOtherFilesSetting) continue;
        auto box = std::make_unique<QCheckBox>(this);
        Name(*box, row.objectName, row.label);
        box->setChecked(row.get(options) != 0);
        // Owned here as well as parented to the dialog. Members are destroyed before the QDialog
        // base, so the box has already left the parent's children when the base deletes them.
        switches_.emplace(row.number, std::move(box));
    }
}

// Works in one direction: it unchecks formats the player lacks, turns the name and tag switches on
// and lowers the songs per folder. Picking a more capable player afterwards turns none of this
// back.
void OptionsDialog::PlayerChosen(const PlayerLimits& limits) {
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        if ((limits.formats & static_cast<std::uint32_t>(kFormatOrder[i])) == 0) formats_[i].setChecked(false);
    }
    if (limits.characters >= NameCharacters::Ascii) Switch(kAsciiNamesSetting).setChecked(true);
    if (limits.id3v23Latin1) Switch(kSafeTagsSetting).setChecked(true);
    // The limit is applied only while the source's folders are not kept. With a limit of 255, a
    // count of 400 drops to 255, a count of 100 stays, and a box that was off is checked with 255.
    if (limits.songsPerFolder > 0 && !Switch(kKeepFoldersSetting).isChecked()) {
        const int now = perFolder_.isChecked() ? songsPerFolder_.value() : limits.songsPerFolder;
        songsPerFolder_.setValue(std::min(now, limits.songsPerFolder));
        perFolder_.setChecked(true);
    }
}

void OptionsDialog::SetUpCounts(const RunOptions& options) {
    const OptionRow& perFolder = OptionRowOf(kSongsPerFolderSetting);
    Name(perFolder_, "chkPerFolder", perFolder.label);
    Name(songsPerFolder_, perFolder.objectName);
    perFolder_.setChecked(options.songsPerFolder > 0);
    // The box says whether there are numbered folders at all; the number is 1 or more.
    songsPerFolder_.setRange(1, static_cast<int>(perFolder.highest));
    // 255 is only what the spin box offers while numbered folders are off; Chosen returns 0 until
    // the check box is on.
    songsPerFolder_.setValue(options.songsPerFolder > 0 ? options.songsPerFolder : 255);
    songsPerFolder_.setSuffix(QStringLiteral(" songs"));
    songsPerFolder_.setEnabled(perFolder_.isChecked());
    connect(&perFolder_, &QCheckBox::toggled, &songsPerFolder_, &QWidget::setEnabled);
    for (const auto& [spin, label, number] : {std::tuple{&keepFreeMB_, &keepFreeLabel_, kKeepFreeMBSetting},
                                              std::tuple{&cacheMB_, &cacheLabel_, kCacheMBSetting},
                                              std::tuple{&refreshPercent_, &refreshLabel_, kRefreshPercentSetting}}) {
        const OptionRow& row = OptionRowOf(number);
        Name(*spin, row.objectName);
        // The range goes before the value, since a spin box clamps a value to the range it has at
        // that moment.
        spin->setRange(static_cast<int>(row.lowest), static_cast<int>(row.highest));
        spin->setValue(static_cast<int>(row.get(options)));
        spin->setSuffix(QStringLiteral(" ") + QString::fromUtf8(row.unit));
        label->setText(QString::fromUtf8(row.label));
        label->setBuddy(spin);
    }
}

void OptionsDialog::SetUpFormats(const RunOptions& options, bool canConvert) {
    // Read with the same index as `formats_` and `kFormatOrder`, so all three must keep one order.
    // An entry out of place would put its label on another format's bit.
    static constexpr const char* kBoxes[][2] = {
        {"chkFormatMp3", "MP3"},           {"chkFormatWma", "WMA"},   {"chkFormatAac", "AAC (.m4a)"},
        {"chkFormatVorbis", "Ogg Vorbis"}, {"chkFormatOpus", "Opus"}, {"chkFormatFlac", "FLAC"},
        {"chkFormatWav", "WAV"},
    };
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        formats_[i].setParent(&formatsBox_);
        Name(formats_[i], kBoxes[i][0], kBoxes[i][1]);
        formats_[i].setChecked((options.copiedFormats & static_cast<std::uint32_t>(kFormatOrder[i])) != 0);
    }
    const OptionRow& formats = OptionRowOf(kFormatsSetting);
    Name(formatsBox_, formats.objectName);
    formatsBox_.setTitle(QString::fromUtf8(formats.label));
    QCheckBox& convert = Switch(kConvertSetting);
    // Without a converter the box is off as well as disabled, so Chosen returns no conversion even
    // when the stored options asked for it.
    convert.setChecked(options.convert && canConvert);
    convert.setEnabled(canConvert);
    if (!canConvert) convert.setToolTip(QStringLiteral("This build of Velbrook converts no songs."));
    Name(bitrate_, OptionRowOf(kBitrateSetting).objectName);
    for (const std::int32_t rate : kBitrates) bitrate_.addItem(QStringLiteral("%1 kbit/s").arg(rate), rate);
    // `findData` gives -1 for a stored rate that is not in the list, and `max` turns that into the
    // first entry.
    bitrate_.setCurrentIndex(std::max(0, bitrate_.findData(options.bitrateKbps)));
    QCheckBox& safeTags = Switch(kSafeTagsSetting);
    // Bitrate and cache size follow the convert box. Disabling them leaves their values in place,
    // and Chosen still reads them.
    const auto converting = [this, &convert, &safeTags, canConvert] {
        bitrate_.setEnabled(convert.isChecked());
        cacheMB_.setEnabled(convert.isChecked());
        // Art is kept in converted songs and in copies given player-safe tags.
        Switch(kKeepArtSetting).setEnabled(convert.isChecked() || (safeTags.isChecked() && canConvert));
    };
    connect(&convert, &QCheckBox::toggled, this, converting);
    connect(&safeTags, &QCheckBox::toggled, this, converting);
    converting();
    // A run copies at least one format.
    for (auto& box : formats_) {
        // Unchecking the last format, by hand or through PlayerChosen, disables OK until a format
        // is checked again.
        connect(&box, &QCheckBox::toggled, this,
                [this] { buttons_.button(QDialogButtonBox::Ok)->setEnabled(CopiedFormats() != 0); });
    }
}

// The position in the list is itself the value that Chosen returns, so the named choices must
// stand in the order of their numbers. Position 0 is no leveling: it is what a build without a
// converter gets, and it disables the target.
void OptionsDialog::SetUpLeveling(const RunOptions& options, bool canConvert) {
    const OptionRow& mode = OptionRowOf(kLevelLoudnessSetting);
    Name(levelLoudness_, mode.objectName);
    for (const NamedChoice& choice : mode.named) levelLoudness_.addItem(QString::fromUtf8(choice.title));
    levelLoudness_.setCurrentIndex(canConvert ? static_cast<int>(mode.get(options)) : 0);
    levelLabel_.setText(QString::fromUtf8(mode.label));
    levelLabel_.setBuddy(&levelLoudness_);
    Name(loudnessTarget_, OptionRowOf(kLoudnessTargetSetting).objectName);
    for (const std::int32_t lufs : kLoudnessTargets) loudnessTarget_.addItem(QStringLiteral("%1 LUFS").arg(lufs), lufs);
    // A stored target that is not in the list falls back to the first entry, as with the bitrate.
    loudnessTarget_.setCurrentIndex(std::max(0, loudnessTarget_.findData(options.loudnessTarget)));
    // Leveling measures and changes audio through the converter's libraries.
    levelLoudness_.setEnabled(canConvert);
    if (!canConvert) levelLoudness_.setToolTip(QStringLiteral("This build of Velbrook levels no songs."));
    const auto leveling = [this] { loudnessTarget_.setEnabled(levelLoudness_.currentIndex() != 0); };
    connect(&levelLoudness_, &QComboBox::currentIndexChanged, this, leveling);
    leveling();
}

void OptionsDialog::PlaceFormats() {
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        // Four boxes to a row: index 5 lands in row 1, column 1.
        formatsGrid_.addWidget(&formats_[i], static_cast<int>(i / 4), static_cast<int>(i % 4));
    }
    convertRow_.addWidget(&Switch(kConvertSetting));
    convertRow_.addWidget(&bitrate_);
    convertRow_.addStretch();
    cacheRow_.addWidget(&cacheLabel_);
    cacheRow_.addWidget(&cacheMB_);
    cacheRow_.addStretch();
    formatsLayout_.addLayout(&formatsGrid_);
    formatsLayout_.addLayout(&convertRow_);
    formatsLayout_.addWidget(&Switch(kKeepArtSetting));
    formatsLayout_.addLayout(&cacheRow_);
    levelRow_.addWidget(&levelLabel_);
    levelRow_.addWidget(&levelLoudness_);
    levelRow_.addWidget(&loudnessTarget_);
    levelRow_.addStretch();
    formatsLayout_.addLayout(&levelRow_);
}

// Joins the bits of the checked boxes. Zero, with nothing checked, is the value that disables OK.
std::uint32_t OptionsDialog::CopiedFormats() const {
    std::uint32_t copied = 0;
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        if (formats_[i].isChecked()) copied |= static_cast<std::uint32_t>(kFormatOrder[i]);
    }
    return copied;
}

// Runs after the set-up steps, because the switches it places must already have been made. Moving
// a control here calls for the same move in SetTabOrder.
void OptionsDialog::PlaceControls() {
    perFolderRow_.addWidget(&perFolder_);
    perFolderRow_.addWidget(&songsPerFolder_);
    perFolderRow_.addStretch();
    keepFreeRow_.addWidget(&keepFreeLabel_);
    keepFreeRow_.addWidget(&keepFreeMB_);
    keepFreeRow_.addSpacing(24);
    keepFreeRow_.addWidget(&refreshLabel_);
    keepFreeRow_.addWidget(&refreshPercent_);
    keepFreeRow_.addStretch();
    layout_.addWidget(&player_);
    layout_.addWidget(&Switch(kFreshSongsSetting));
    layout_.addWidget(&forget_);
    layout_.addWidget(&Switch(kSafeNamesSetting));
    layout_.addWidget(&Switch(kAsciiNamesSetting));
    layout_.addLayout(&perFolderRow_);
    layout_.addWidget(&Switch(kKeepFoldersSetting));
    layout_.addWidget(&Switch(kSkipCompanionsSetting));
    layout_.addLayout(&keepFreeRow_);
    for (const SettingNumber number : {kPlaylistSetting, kVerifySetting, kSafeTagsSetting, kAlbumsSetting,
                                       kBalanceArtistsSetting, kWeighRatingsSetting}) {
        layout_.addWidget(&Switch(number));
    }
    pinsLabel_.setText(QStringLiteral("&Pinned playlists,\nsongs first:"));
    pinsLabel_.setBuddy(&pins_);
    pins_.setObjectName(QStringLiteral("txtPinned"));
    pins_.setToolTip(
        QStringLiteral("One M3U, M3U8 or PLS file a line: their songs go on the card first, in order, "
                       "and each playlist onto the card under its name."));
    // Tab goes on to the next control instead of typing a tab into a path.
    pins_.setTabChangesFocus(true);
    // Two lines: the dialog still fits a screen 768 pixels high.
    pins_.setFixedHeight(pins_.fontMetrics().lineSpacing() * 2 + 10);
    pinsRow_.addWidget(&pinsLabel_);
    pinsRow_.addWidget(&pins_);
    layout_.addLayout(&pinsRow_);
    PlaceFormats();
    layout_.addWidget(&formatsBox_);
    layout_.addWidget(&buttons_);
    // As tall as its controls need: a window's first size is kept to two thirds of the screen.
    layout_.setSizeConstraint(QLayout::SetFixedSize);
    SetTabOrder();
}

void OptionsDialog::SetTabOrder() {
    // Top to bottom, as the controls are placed; the switches were made apart from the rest.
    std::vector<QWidget*> order = player_.Controls();
    order.insert(
        order.end(),
        {&Switch(kFreshSongsSetting), &forget_, &Switch(kSafeNamesSetting), &Switch(kAsciiNamesSetting), &perFolder_,
         &songsPerFolder_, &Switch(kKeepFoldersSetting), &Switch(kSkipCompanionsSetting), &keepFreeMB_,
         &refreshPercent_, &Switch(kPlaylistSetting), &Switch(kVerifySetting), &Switch(kSafeTagsSetting),
         &Switch(kAlbumsSetting), &Switch(kBalanceArtistsSetting), &Switch(kWeighRatingsSetting), &pins_});
    for (auto& box : formats_) order.push_back(&box);
    for (QWidget* widget : {static_cast<QWidget*>(&Switch(kConvertSetting)), static_cast<QWidget*>(&bitrate_),
                            static_cast<QWidget*>(&Switch(kKeepArtSetting)), static_cast<QWidget*>(&cacheMB_),
                            static_cast<QWidget*>(&levelLoudness_), static_cast<QWidget*>(&loudnessTarget_),
                            static_cast<QWidget*>(&buttons_)}) {
        order.push_back(widget);
    }
    // Each call links one pair, so widgets a, b and c are joined as a-b and then b-c. The list
    // must be in its final order by now.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// Only reports the toggle. The caller does the forgetting after OK, so Cancel has nothing to undo.
bool OptionsDialog::ForgetChosen() const { return forget_.isChecked(); }

// Starts from a default RunOptions, not from the one the dialog was opened with, so an option
// without a control here comes back at its default. Disabled controls are read like the rest,
// which lets a chosen bitrate outlast a time with conversion off.
RunOptions OptionsDialog::Chosen() const {
    RunOptions chosen;
    for (const auto& [number, box] : switches_) OptionRowOf(number).set(chosen, box->isChecked() ? 1 : 0);
    // Zero stands for no numbered folders. The spin box cannot give it, as its range begins at 1.
    chosen.songsPerFolder = perFolder_.isChecked() ? songsPerFolder_.value() : 0;
    chosen.keepFreeMB = keepFreeMB_.value();
    chosen.refreshPercent = refreshPercent_.value();
    chosen.copiedFormats = CopiedFormats();
    chosen.bitrateKbps = bitrate_.currentData().toInt();
    chosen.cacheMB = cacheMB_.value();
    chosen.levelLoudness = levelLoudness_.currentIndex();
    chosen.loudnessTarget = loudnessTarget_.currentData().toInt();
    // The player box writes last, so what it sets stands over the values assigned above. It also
    // holds the switch that SetUpSwitches leaves out.
    player_.Apply(chosen);
    return chosen;
}

// Replaces the whole text of the box. Each path ends in a line break, and the empty last line this
// leaves is skipped by Pins.
void OptionsDialog::ShowPins(const std::vector<std::string>& files) {
    QString text;
    for (const auto& file : files) text += QString::fromStdString(file) + QLatin1Char('\n');
    pins_.setPlainText(text);
}

// Keeps the order and any repeated path, trims both ends of a line and drops blank ones: `a.m3u`
// with spaces around it, an empty line and `b.pls` give `a.m3u` and `b.pls`. An emptied box gives
// an empty list.
std::vector<std::string> OptionsDialog::Pins() const {
    std::vector<std::string> files;
    for (const QString& line : pins_.toPlainText().split(QLatin1Char('\n'))) {
        const QString file = line.trimmed();
        if (!file.isEmpty()) files.push_back(file.toStdString());
    }
    return files;
}

}  // namespace velbrook
