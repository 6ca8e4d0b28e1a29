/*
 * Shows a shuffle's progress on a label and a bar owned by the caller. SongsFound sets the bar's
 * range before SongPlaced moves it; the placed count is never reset, so each shuffle needs a new
 * object.
 */
#include "main_window/ShuffleStatus.h"

#include "main_window/LosslessText.h"
#include "platform/PathMap.h"

namespace velbrook {

ShuffleStatus::ShuffleStatus(QLabel& status, QProgressBar& progress, std::function<void()> yield, const PathMap* paths)
    : status_(status), progress_(progress), yield_(std::move(yield)), paths_(paths) {}

void ShuffleStatus::ListingCard() {
    status_.setText(QStringLiteral("Reading the card..."));
    status_.repaint();
}

void ShuffleStatus::SongsFound(std::int64_t count) {
    found_ = count;
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty card gets a maximum
    // of 1.
    progress_.setRange(0, static_cast<int>(std::max<std::int64_t>(count, 1)));
    progress_.setValue(0);
    progress_.setFormat(QStringLiteral("%v of %m songs"));
}

void ShuffleStatus::SongPlaced(const std::string& path) {
    ++placed_;
    progress_.setValue(static_cast<int>(std::min(placed_, found_)));
    status_.setText(QStringLiteral("Shuffling: ") + ToQString(HostPathOf(paths_, path)));
}

}  // namespace velbrook
