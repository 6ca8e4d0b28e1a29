#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "copy_engine/RunOptions.h"
#include "main_window/PlayerBox.h"
#include "settings/Settings.h"

namespace velbrook {

// Tool > Options…: the choices that shape a run beyond the main window's.
// Each control takes its name, text and range from the option table; a
// switch of the table is a check box of its own.
class OptionsDialog : public QDialog {
public:
    // `canForget`: a memory of the destination's card is kept, which the user
    // may clear; `canConvert`: this build converts songs.
    OptionsDialog(const RunOptions& options, bool canForget, bool canConvert, QWidget* parent);

    RunOptions Chosen() const;
    // The user asked to forget what was copied to the destination's card.
    bool ForgetChosen() const;
    // The pinned playlists' files, one a line in their box.
    void ShowPins(const std::vector<std::string>& files);
    std::vector<std::string> Pins() const;

private:
    void SetUpSwitches(const RunOptions& options);
    // Sets the options a player the user picked implies: its formats, ASCII names, numbered folders.
    void PlayerChosen(const PlayerLimits& limits);
    void SetUpCounts(const RunOptions& options);
    void SetUpFormats(const RunOptions& options, bool canConvert);
    void SetUpLeveling(const RunOptions& options, bool canConvert);
    void PlaceControls();
    void PlaceFormats();
    void SetTabOrder();
    std::uint32_t CopiedFormats() const;
    QCheckBox& Switch(SettingNumber number) const { return *switches_.at(number); }

    // The layouts first: each row leaves the outer layout as it is destroyed.
    QVBoxLayout layout_{this};
    QHBoxLayout perFolderRow_;
    QHBoxLayout keepFreeRow_;
    QHBoxLayout pinsRow_;
    QGroupBox formatsBox_{this};
    QVBoxLayout formatsLayout_{&formatsBox_};
    QGridLayout formatsGrid_;
    QHBoxLayout convertRow_;
    QHBoxLayout cacheRow_;
    QHBoxLayout levelRow_;
    // The switches of the option table, by their numbers.
    std::map<SettingNumber, std::unique_ptr<QCheckBox>> switches_;
    QCheckBox perFolder_{this};
    QSpinBox songsPerFolder_{this};
    QLabel keepFreeLabel_{this};
    QSpinBox keepFreeMB_{this};
    QLabel refreshLabel_{this};
    QSpinBox refreshPercent_{this};
    // One box per format, in the order of kFormatOrder.
    std::array<QCheckBox, std::size(kFormatOrder)> formats_;
    QComboBox bitrate_{this};
    QLabel cacheLabel_{this};
    QSpinBox cacheMB_{this};
    QLabel levelLabel_{this};
    QComboBox levelLoudness_{this};
    QComboBox loudnessTarget_{this};
    QPushButton forget_{this};
    QLabel pinsLabel_{this};
    QPlainTextEdit pins_{this};
    QDialogButtonBox buttons_{this};
    PlayerBox player_;
};

}  // namespace velbrook
