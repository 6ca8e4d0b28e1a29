#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>
#include <functional>
#include <vector>

#include "copy_engine/PlayerProfile.h"
#include "copy_engine/RunOptions.h"

namespace velbrook {

// The Options dialog's "Player" box: the player the card is filled for, its
// limits in words, and the Custom player's limits, which the user sets.
class PlayerBox : public QGroupBox {
public:
    // `chosen` hears of a player the user picks, with its limits.
    PlayerBox(const RunOptions& options, std::function<void(const PlayerLimits&)> chosen, QWidget* parent);

    // Writes the player and the Custom player's limits into `options`.
    void Apply(RunOptions& options) const;
    // The controls, top to bottom, for the dialog's tab order.
    std::vector<QWidget*> Controls();

private:
    void SetUpPlayer(const RunOptions& options);
    void SetUpLimits(const RunOptions& options);
    // The chosen player's options, as a run would go by them.
    RunOptions Shown() const;
    void ShowLimits();

    // The layouts first: each row leaves the outer layout as it is destroyed.
    QVBoxLayout layout_{this};
    QHBoxLayout playerRow_;
    QLabel playerLabel_{this};
    QComboBox player_{this};
    QLabel limits_{this};
    // Custom's limits, shown while Custom is chosen: the counts, in the order
    // of kCountedLimits, two to a row, then the characters, the file systems
    // and whether files that are not songs count.
    QWidget customLimits_{this};
    QGridLayout limitsGrid_{&customLimits_};
    std::array<QLabel, 9> countLabels_;
    std::array<QSpinBox, 9> counts_;
    QLabel charactersLabel_{&customLimits_};
    QComboBox characters_{&customLimits_};
    QLabel fileSystemsLabel_{&customLimits_};
    QComboBox fileSystems_{&customLimits_};
    QCheckBox countOtherFiles_{&customLimits_};
    std::function<void(const PlayerLimits&)> chosen_;
};

}  // namespace velbrook
