#pragma once

#include <QLabel>
#include <QProgressBar>
#include <functional>

#include "copy_engine/ShuffleView.h"
#include "platform/PathMap.h"

namespace velbrook {

// A shuffle of the card as the main window shows it: the song being put in
// its place in the status, the songs placed on the progress bar.
class ShuffleStatus : public ShuffleView {
public:
    ShuffleStatus(QLabel& status, QProgressBar& progress, std::function<void()> yield, const PathMap* paths);

    void Yield() override { yield_(); }
    void ListingCard() override;
    void SongsFound(std::int64_t count) override;
    void SongPlaced(const std::string& path) override;

private:
    QLabel& status_;
    QProgressBar& progress_;
    std::function<void()> yield_;
    const PathMap* paths_;
    std::int64_t found_ = 0;
    std::int64_t placed_ = 0;
};

}  // namespace velbrook
