#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "copy_engine/RunOptions.h"

namespace velbrook {

// Tool > Options…: the choices that shape a run beyond the main window's.
class OptionsDialog : public QDialog {
public:
    OptionsDialog(const RunOptions& options, QWidget* parent);

    RunOptions Chosen() const;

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
    QDialogButtonBox buttons_{this};
};

}  // namespace velbrook
