#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

#include "copy_engine/RunOptions.h"

namespace velbrook {

// Tool > Options…: the choices that shape a run beyond the main window's.
class OptionsDialog : public QDialog {
public:
    // `forget` clears the memory of the destination's card; empty when there is none.
    OptionsDialog(const RunOptions& options, std::function<void()> forget, QWidget* parent);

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
    QCheckBox verify_{this};
    QPushButton forget_{this};
    QDialogButtonBox buttons_{this};
};

}  // namespace velbrook
