#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>

#include "copy_engine/RunOptions.h"

namespace velbrook {

// Tool > Options…: the choices that shape a run beyond the main window's.
class OptionsDialog : public QDialog {
public:
    // `canForget`: a memory of the destination's card is kept, which the user
    // may clear; `canConvert`: this build converts songs.
    OptionsDialog(const RunOptions& options, bool canForget, bool canConvert, QWidget* parent);

    RunOptions Chosen() const;
    // The user asked to forget what was copied to the destination's card.
    bool ForgetChosen() const;

private:
    void SetUpFormats(const RunOptions& options, bool canConvert);
    void PlaceControls();
    void PlaceFormats();
    std::uint32_t CopiedFormats() const;

    // The layouts first: each row leaves the outer layout as it is destroyed.
    QVBoxLayout layout_{this};
    QHBoxLayout perFolderRow_;
    QHBoxLayout keepFreeRow_;
    QGroupBox formatsBox_{this};
    QVBoxLayout formatsLayout_{&formatsBox_};
    QGridLayout formatsGrid_;
    QHBoxLayout convertRow_;
    QHBoxLayout cacheRow_;
    QCheckBox freshSongs_{this};
    QCheckBox safeNames_{this};
    QCheckBox asciiNames_{this};
    QCheckBox perFolder_{this};
    QSpinBox songsPerFolder_{this};
    QCheckBox skipCompanions_{this};
    QLabel keepFreeLabel_{this};
    QSpinBox keepFreeMB_{this};
    QCheckBox playlist_{this};
    QCheckBox verify_{this};
    QCheckBox albums_{this};
    QCheckBox balanceArtists_{this};
    QCheckBox keepFolders_{this};
    // One box per format, in the order of kFormatOrder.
    std::array<QCheckBox, std::size(kFormatOrder)> formats_;
    QCheckBox convert_{this};
    QComboBox bitrate_{this};
    QCheckBox keepArt_{this};
    QLabel cacheLabel_{this};
    QSpinBox cacheMB_{this};
    QPushButton forget_{this};
    QDialogButtonBox buttons_{this};
};

}  // namespace velbrook
