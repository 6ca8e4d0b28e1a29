#include "copy_engine/SourceHealth.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace velbrook {
namespace {

struct Case {
    const char* name;
    std::vector<int> errors;  // one song's failure each; 0 stands for a song read whole
    bool sourceStillThere;
    bool endsTheRun;  // at the last failure
};

class SourceHealthTest : public testing::TestWithParam<Case> {};

TEST_P(SourceHealthTest, TellsASongThatFailedFromASourceThatFailed) {
    SourceHealth health;
    bool ends = false;
    for (const int error : GetParam().errors) {
        if (error == 0) {
            health.SongRead();
        } else {
            ends = health.SourceFailed(error, GetParam().sourceStillThere);
        }
    }
    EXPECT_EQ(ends, GetParam().endsTheRun);
}

INSTANTIATE_TEST_SUITE_P(Failures, SourceHealthTest,
                         testing::Values(Case{"OneVanishedSong", {ENOENT}, true, false},
                                         Case{"OneUnreadableSong", {EIO}, true, false},
                                         Case{"ThreeUnreadableInARow", {EIO, EIO, EIO}, true, true},
                                         Case{"ReadSongsBetween", {EIO, EIO, 0, EIO, EIO}, true, false},
                                         Case{"OtherFailuresBetween", {EIO, EIO, ENOENT, EIO}, true, false},
                                         Case{"DiskGone", {ENODEV}, true, true},
                                         Case{"NotConnected", {ENOTCONN}, true, true},
                                         Case{"SourceFolderGone", {ENOENT}, false, true}),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velbrook
