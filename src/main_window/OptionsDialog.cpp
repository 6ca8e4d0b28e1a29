#include "main_window/OptionsDialog.h"

namespace velbrook {

namespace {

void Name(QWidget& widget, const char* objectName, const char* text = nullptr) {
    widget.setObjectName(QString::fromLatin1(objectName));
    if (auto* box = qobject_cast<QCheckBox*>(&widget); box && text) box->setText(QString::fromUtf8(text));
}

}  // namespace

OptionsDialog::OptionsDialog(const RunOptions& options, bool canForget, QWidget* parent) : QDialog(parent) {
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
    forget_.setObjectName(QStringLiteral("cmdForget"));
    forget_.setText(QStringLiteral("Forget what was copied to this card"));
    forget_.setEnabled(canForget);
    // Like every other choice here, it takes effect with OK; Cancel leaves the memory as it was.
    forget_.setCheckable(true);
    connect(&forget_, &QPushButton::toggled, this, [this](bool chosen) {
        forget_.setText(chosen ? QStringLiteral("Forgotten when you press OK (click again to keep it)")
                               : QStringLiteral("Forget what was copied to this card"));
    });

    buttons_.setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    PlaceControls();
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
    layout_.addWidget(&skipCompanions_);
    layout_.addLayout(&keepFreeRow_);
    layout_.addWidget(&playlist_);
    layout_.addWidget(&verify_);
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
                      .verify = verify_.isChecked()};
}

}  // namespace velbrook
