/*
 * Checks that loudness results survive in a text file. Tests that write do so through one store
 * and read through a second one on the same file, so a result can only come from the disk. The
 * other test writes the file by hand to show which lines are accepted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>
#include <vector>

#include "platform/common/LoudnessStore.h"
#include "support/TempDir.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;

// Keys hold line breaks and backslashes (a path may); silence is -inf.
TEST(LoudnessStoreTest, WhatOneStoreKeepsAnotherFindsExactly) {
    test::TempDir dir;
    // Nothing here makes the `state` folder, so the store has to.
    const fs::path file = dir.Path() / "state" / "loudness.txt";
    // The `\n` in the middle is a real line break inside the path, which a file of one line per
    // song must not take for the end of a line.
    const std::string odd = "C:\\music\\a\nb.mp3\n4000\n17";
    const double silence = -std::numeric_limits<double>::infinity();
    {
        LoudnessStore store(file);
        store.Keep(odd, {-23.456789, -1.25, 241.5});
        store.Keep("silent.flac\n10\n1", {silence, silence, 3});
        // Same key as the first Keep(), so the file has to give -20 and not -23.456789.
        store.Keep(odd, {-20, -2, 241.5});
    }
    LoudnessStore again(file);
    const auto found = again.Find(odd);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->lufs, -20) << "the later line holds";
    EXPECT_EQ(found->truePeakDb, -2);
    EXPECT_EQ(found->seconds, 241.5);
    const auto quiet = again.Find("silent.flac\n10\n1");
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(std::isinf(quiet->lufs) && quiet->lufs < 0);
    // The part of the key before its line break must not turn up as a key of its own.
    EXPECT_FALSE(again.Find("C:\\music\\a"));
}

// A line cut short by a crash or garbled is measured again, the others kept.
TEST(LoudnessStoreTest, ALineThatCannotBeReadIsLeftOut) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "loudness.txt";
    // Three numbers, a tab, then the key. The second line has two numbers, the third a word for a
    // number, and the last a space where the tab belongs.
    std::ofstream(file) << "-18 -1 200\tgood\n-18 -1\tcut\nloud -1 200\tgarbled\n-18 -1 200 short";
    LoudnessStore store(file);
    EXPECT_TRUE(store.Find("good"));
    EXPECT_FALSE(store.Find("cut"));
    EXPECT_FALSE(store.Find("garbled"));
    EXPECT_FALSE(store.Find("short"));
}

// Worker threads keep songs side by side: every line stays whole.
TEST(LoudnessStoreTest, SongsKeptFromManyThreadsAreAllFound) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "loudness.txt";
    {
        LoudnessStore store(file);
        // Declared after the store, so it is destroyed first: each jthread joins there, before the
        // store they use goes away.
        std::vector<std::jthread> workers;
        for (int t = 0; t < 4; ++t) {
            workers.emplace_back([&store, t] {
                for (int i = 0; i < 200; ++i)
                    store.Keep(std::to_string(t) + "/" + std::to_string(i), {-1.0 * i, -1, 1});
            });
        }
    }
    LoudnessStore again(file);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 200; ++i) {
            const auto found = again.Find(std::to_string(t) + "/" + std::to_string(i));
            ASSERT_TRUE(found) << t << "/" << i;
            EXPECT_EQ(found->lufs, -1.0 * i);
        }
    }
}

}  // namespace
}  // namespace velbrook
