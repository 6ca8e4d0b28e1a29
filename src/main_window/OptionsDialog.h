#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "copy_engine/RunOptions.h"

namespace velbrook {

// Tool > Options…: the choices that shape a run beyond the main window's.
class OptionsDialog : public QDialog {
public:
    // `canForget`: a memory of the destination's card is kept, which the user may clear.
    OptionsDialog(const RunOptions& options, bool canForget, QWidget* parent);

    RunOptions Chosen() const;
    // The user asked to forget what was copied to the destination's card.
    bool ForgetChosen() const;

private:
    void PlaceControls();

    // The layouts first: each row leaves the outer layout as it is destroyed.
    QVBoxLayout layout_{this};
    QHBoxLayout perFolderRow_;
    QHBoxLayout keepFreeRow_;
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
    QPushButton forget_{this};
    QDialogButtonBox buttons_{this};
};

}  // namespace velbrook
