/*
 * Tests exclusion patterns in two steps: Prepare turns a slash-separated text and a source folder
 * into full-path patterns, and Excludes matches a whole path against an object built from the same
 * two texts.
 */
#include "copy_engine/Exclusions.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

TEST(ExclusionsTest, PatternsArePreparedPerElement) {
    // The first element loses its outer spaces and goes below D:\Music, while E:\Old\* keeps its
    // own drive. The empty element between the two slashes still yields D:\Music\, and \Live\*
    // keeps its leading backslash, giving two.
    EXPECT_EQ(Exclusions::Prepare(" *live* /E:\\Old\\*//\\Live\\*", "D:\\Music"),
              (std::vector<std::string>{"D:\\Music\\*live*", "E:\\Old\\*", "D:\\Music\\", "D:\\Music\\\\Live\\*"}));
    EXPECT_TRUE(Exclusions::Prepare("", "D:\\Music").empty());
    // A source that already ends in a backslash gets no second one.
    EXPECT_EQ(Exclusions::Prepare("*", "E:\\"), std::vector<std::string>{"E:\\*"});
}

struct Case {
    const char* name;
    const char* path;
    bool excluded;
};

class ExclusionsCaseTest : public testing::TestWithParam<Case> {};

// Relative patterns stand below the source, whose own "[" is no wildcard;
// letter case is ignored.
TEST_P(ExclusionsCaseTest, MatchesWholePathsBelowTheSource) {
    const Exclusions exclusions("Live\\* / *.WMA / E:\\Elsewhere\\*", "D:\\Music [old]");
    EXPECT_EQ(exclusions.Excludes(GetParam().path), GetParam().excluded);
}

// Read as a set, [old] would match the single letter o and exclude the last row.
INSTANTIATE_TEST_SUITE_P(Paths, ExclusionsCaseTest,
                         testing::Values(Case{"RelativeFolder", "D:\\Music [old]\\Live\\a.mp3", true},
                                         Case{"LetterCase", "d:\\music [OLD]\\live\\a.mp3", true},
                                         Case{"AnywhereByEnding", "D:\\Music [old]\\Pop\\b.wma", true},
                                         Case{"AbsolutePattern", "E:\\Elsewhere\\c.mp3", true},
                                         Case{"OtherFolder", "D:\\Music [old]\\Pop\\Live.mp3", false},
                                         Case{"BracketIsNoWildcard", "D:\\Music o\\Live\\a.mp3", false}),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(ExclusionsTest, NoPatternsExcludeNothing) { EXPECT_FALSE(Exclusions().Excludes("D:\\a.mp3")); }

}  // namespace
}  // namespace velbrook
