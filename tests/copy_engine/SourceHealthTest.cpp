/*
 * Feeds SourceHealth a series of songs, read or failed, and checks whether its answer to the last
 * failure ends the run. The table sets faults of single songs against the loss of the whole
 * source.
 */
#include "copy_engine/SourceHealth.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace velbrook {
namespace {

// One song's failure as its scope and cause; none stands for a song read whole.
using Song = std::optional<std::pair<FailureScope, FailureCause>>;

constexpr Song kRead = std::nullopt;
constexpr Song kVanished{{FailureScope::SourceFile, FailureCause::Other}};
constexpr Song kUnreadable{{FailureScope::SourceFile, FailureCause::ReadError}};
constexpr Song kDiskGone{{FailureScope::SourceDisk, FailureCause::Other}};

struct Case {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<Song> songs;
    bool sourceStillThere;
    bool endsTheRun;  // at the last failure
};

class SourceHealthTest : public testing::TestWithParam<Case> {};

TEST_P(SourceHealthTest, TellsASongThatFailedFromASourceThatFailed) {
    SourceHealth health;
    bool ends = false;
    for (const Song& song : GetParam().songs) {
        if (!song) {
            health.SongRead();
        } else {
            // Each failure overwrites the answer, so the last one counts.
            ends =
                health.SourceFailed(FileError("Cannot read", song->first, song->second), GetParam().sourceStillThere);
        }
    }
    EXPECT_EQ(ends, GetParam().endsTheRun);
}

// Three read errors in a row end the run. A song read in between starts the count anew, so two
// errors, a read and two errors go on; a vanished song breaks the row too. A lost disk or source
// folder ends the run at the first failure.
INSTANTIATE_TEST_SUITE_P(
    Failures, SourceHealthTest,
    testing::Values(Case{"OneVanishedSong", {kVanished}, true, false},
                    Case{"OneUnreadableSong", {kUnreadable}, true, false},
                    Case{"ThreeUnreadableInARow", {kUnreadable, kUnreadable, kUnreadable}, true, true},
                    Case{"ReadSongsBetween", {kUnreadable, kUnreadable, kRead, kUnreadable, kUnreadable}, true, false},
                    Case{"OtherFailuresBetween", {kUnreadable, kUnreadable, kVanished, kUnreadable}, true, false},
                    Case{"DiskGone", {kDiskGone}, true, true}, Case{"SourceFolderGone", {kVanished}, false, true}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velbrook
