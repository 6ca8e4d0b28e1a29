#include "main_window/OptionsDialog.h"

namespace velbrook {

namespace {

void Name(QWidget& widget, const char* objectName, const char* text = nullptr) {
    widget.setObjectName(QString::fromLatin1(objectName));
    if (auto* box = qobject_cast<QCheckBox*>(&widget); box && text) box->setText(QString::fromUtf8(text));
}

}  // namespace

OptionsDialog::OptionsDialog(const RunOptions& options, bool canForget, bool canConvert, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    Name(freshSongs_, "chkFreshSongs", "&Fresh songs: songs this card has not had yet go first");
    Name(safeNames_, "chkSafeNames", "Card-&safe names: copy a song whose name the card refuses under a safe name");
    Name(asciiNames_, "chkAsciiNames", "&ASCII-only names (for players that show no other letters)");
    Name(perFolder_, "chkPerFolder", "Songs in &numbered folders 001, 002, … of at most");
    Name(songsPerFolder_, "txtSongsPerFolder");
    Name(skipCompanions_, "chkSkipCompanions", "Skip &companion files (._ files of macOS)");
    Name(keepFreeMB_, "txtKeepFreeMB");
    Name(playlist_, "chkPlaylist", "Write a &playlist, Velbrook.m3u8, in the destination folder");
    Name(verify_, "chkVerify", "&Verify copies: read each one back from the card");
    Name(keepFolders_, "chkKeepFolders", "Keep the source's fol&ders on the card (Artist/Album/song.mp3)");
    Name(albums_, "chkAlbums", "&Whole albums in track order, each in a folder of its own");
    Name(balanceArtists_, "chkBalanceArtists",
         "Artists in &balance: every artist the same chance, however many songs they have");

    freshSongs_.setChecked(options.freshSongs);
    safeNames_.setChecked(options.safeNames);
    asciiNames_.setChecked(options.asciiNames);
    perFolder_.setChecked(options.songsPerFolder > 0);
    songsPerFolder_.setRange(1, 1'000'000);
    songsPerFolder_.setValue(options.songsPerFolder > 0 ? options.songsPerFolder : 255);
    songsPerFolder_.setSuffix(QStringLiteral(" songs"));
    songsPerFolder_.setEnabled(perFolder_.isChecked());
    connect(&perFolder_, &QCheckBox::toggled, &songsPerFolder_, &QWidget::setEnabled);
    skipCompanions_.setChecked(options.skipCompanions);
    keepFreeMB_.setRange(0, 1'000'000);
    keepFreeMB_.setValue(static_cast<int>(options.keepFreeMB));
    keepFreeMB_.setSuffix(QStringLiteral(" MB"));
    playlist_.setChecked(options.playlist);
    verify_.setChecked(options.verify);
    balanceArtists_.setChecked(options.balanceArtists);
    albums_.setChecked(options.albums);
    keepFolders_.setChecked(options.keepFolders && options.songsPerFolder == 0);
    // Songs go into numbered folders or into the source's folders, not both.
    const auto exclusive = [this] {
        perFolder_.setEnabled(!keepFolders_.isChecked());
        keepFolders_.setEnabled(!perFolder_.isChecked());
    };
    connect(&keepFolders_, &QCheckBox::toggled, this, exclusive);
    connect(&perFolder_, &QCheckBox::toggled, this, exclusive);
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
    buttons_.setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    PlaceControls();
}

void OptionsDialog::SetUpFormats(const RunOptions& options, bool canConvert) {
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
    formatsBox_.setTitle(QStringLiteral("Music files copied as they are"));
    Name(convert_, "chkConvert", "Convert the other formats to &MP3 at");
    convert_.setChecked(options.convert && canConvert);
    convert_.setEnabled(canConvert);
    if (!canConvert) convert_.setToolTip(QStringLiteral("This build of Velbrook converts no songs."));
    Name(bitrate_, "cmbBitrate");
    for (const std::int32_t rate : kBitrates) bitrate_.addItem(QStringLiteral("%1 kbit/s").arg(rate), rate);
    bitrate_.setCurrentIndex(std::max(0, bitrate_.findData(options.bitrateKbps)));
    Name(keepArt_, "chkKeepArt", "Keep the songs' cover a&rt (some car stereos skip songs with large art)");
    keepArt_.setChecked(options.keepArt);
    Name(cacheMB_, "txtCacheMB");
    cacheMB_.setRange(0, 1'000'000);
    cacheMB_.setValue(static_cast<int>(options.cacheMB));
    cacheMB_.setSuffix(QStringLiteral(" MB"));
    const auto converting = [this] {
        for (QWidget* widget :
             {static_cast<QWidget*>(&bitrate_), static_cast<QWidget*>(&keepArt_), static_cast<QWidget*>(&cacheMB_)}) {
            widget->setEnabled(convert_.isChecked());
        }
    };
    connect(&convert_, &QCheckBox::toggled, this, converting);
    converting();
    // A run copies at least one format.
    for (auto& box : formats_) {
        connect(&box, &QCheckBox::toggled, this,
                [this] { buttons_.button(QDialogButtonBox::Ok)->setEnabled(CopiedFormats() != 0); });
    }
}

void OptionsDialog::PlaceFormats() {
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        formatsGrid_.addWidget(&formats_[i], static_cast<int>(i / 4), static_cast<int>(i % 4));
    }
    convertRow_.addWidget(&convert_);
    convertRow_.addWidget(&bitrate_);
    convertRow_.addStretch();
    cacheLabel_.setText(QStringLiteral("Converted songs kept on this computer, at m&ost:"));
    cacheLabel_.setBuddy(&cacheMB_);
    cacheRow_.addWidget(&cacheLabel_);
    cacheRow_.addWidget(&cacheMB_);
    cacheRow_.addStretch();
    formatsLayout_.addLayout(&formatsGrid_);
    formatsLayout_.addLayout(&convertRow_);
    formatsLayout_.addWidget(&keepArt_);
    formatsLayout_.addLayout(&cacheRow_);
}

std::uint32_t OptionsDialog::CopiedFormats() const {
    std::uint32_t copied = 0;
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        if (formats_[i].isChecked()) copied |= static_cast<std::uint32_t>(kFormatOrder[i]);
    }
    return copied;
}

void OptionsDialog::PlaceControls() {
    perFolderRow_.addWidget(&perFolder_);
    perFolderRow_.addWidget(&songsPerFolder_);
    perFolderRow_.addStretch();
    keepFreeLabel_.setText(QStringLiteral("&Keep free on the card:"));
    keepFreeLabel_.setBuddy(&keepFreeMB_);
    keepFreeRow_.addWidget(&keepFreeLabel_);
    keepFreeRow_.addWidget(&keepFreeMB_);
    keepFreeRow_.addStretch();
    for (QWidget* widget : {static_cast<QWidget*>(&freshSongs_), static_cast<QWidget*>(&forget_),
                            static_cast<QWidget*>(&safeNames_), static_cast<QWidget*>(&asciiNames_)}) {
        layout_.addWidget(widget);
    }
    layout_.addLayout(&perFolderRow_);
    layout_.addWidget(&keepFolders_);
    layout_.addWidget(&skipCompanions_);
    layout_.addLayout(&keepFreeRow_);
    layout_.addWidget(&playlist_);
    layout_.addWidget(&verify_);
    layout_.addWidget(&albums_);
    layout_.addWidget(&balanceArtists_);
    PlaceFormats();
    layout_.addWidget(&formatsBox_);
    layout_.addWidget(&buttons_);
}

bool OptionsDialog::ForgetChosen() const { return forget_.isChecked(); }

RunOptions OptionsDialog::Chosen() const {
    return RunOptions{.freshSongs = freshSongs_.isChecked(),
                      .safeNames = safeNames_.isChecked(),
                      .asciiNames = asciiNames_.isChecked(),
                      .songsPerFolder = perFolder_.isChecked() ? songsPerFolder_.value() : 0,
                      .skipCompanions = skipCompanions_.isChecked(),
                      .keepFreeMB = keepFreeMB_.value(),
                      .playlist = playlist_.isChecked(),
                      .verify = verify_.isChecked(),
                      .copiedFormats = CopiedFormats(),
                      .convert = convert_.isChecked(),
                      .bitrateKbps = bitrate_.currentData().toInt(),
                      .keepArt = keepArt_.isChecked(),
                      .cacheMB = cacheMB_.value(),
                      .keepFolders = keepFolders_.isChecked(),
                      .balanceArtists = balanceArtists_.isChecked(),
                      .albums = albums_.isChecked()};
}

}  // namespace velbrook
