#include "copy_engine/DestinationSurvey.h"

#include <gtest/gtest.h>

#include "copy_engine/MusicFile.h"
#include "copy_engine/RunFailure.h"
#include "support/EngineFixture.h"

namespace velbrook {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;
using test::WriteFile;

using test::Step;
using Kind = Step::Kind;

class SurveyTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (IsSkipped()) return;
        for (const char* name : {"a.mp3", "B.WMA", "list.m3u", "pic.jpg", "Sub/c.mp3", ".velbrook-Ab12cD.tmp"}) {
            WriteFile(Card() / name, 100);
        }
    }
    KeyedList Survey() {
        KeyedList names;
        const auto card = disk.HoldDestination(view.destination);
        const RunRequest request = view.Request();
        CommitGroup group;
        Capacity capacity(context, group, request);
        FileTransfer transfer(context, group, *card, view.destination + kStagingFolder + "\\");
        DestinationSurvey survey(context, capacity, transfer);
        survey.Survey(*card, request, names);
        survey.DeleteAll(*card);
        return names;
    }
};

TEST_F(SurveyTest, DeletesOnlyTheFolderOwnMusicFiles) {
    const KeyedList names = Survey();
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"list.m3u", "pic.jpg"}));
    EXPECT_TRUE(fs::exists(Card() / "Sub/c.mp3"));
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Item(1), "B.WMA");
    EXPECT_EQ(names.Item(2), "a.mp3");
    EXPECT_EQ(names.Item("\\b.wma"), "B.WMA");
    EXPECT_EQ(
        view.steps,
        (std::vector<Step>{
            {Kind::Surveying, ""}, {Kind::Deleting, "E:\\B.WMA"}, {Kind::Deleting, "E:\\a.mp3"}, {Kind::Done, ""}}));
    EXPECT_EQ(view.freeSpaceShown, 4);
}

TEST_F(SurveyTest, DetectOnlyRecordsWithoutDeleting) {
    view.beforeCopying = 1;
    const KeyedList names = Survey();
    EXPECT_EQ(names.Count(), 2);
    EXPECT_TRUE(fs::exists(Card() / "a.mp3"));
    EXPECT_TRUE(fs::exists(Card() / "B.WMA"));
    EXPECT_EQ(view.steps, (std::vector<Step>{{Kind::Surveying, ""}, {Kind::Done, ""}}));
    EXPECT_FALSE(fs::exists(Card() / ".velbrook-Ab12cD.tmp")) << "a killed run's unfinished copy goes in any mode";
}

// A run killed while it filled numbered folders left copies there; a later
// run without numbered folders takes them away and leaves the songs.
TEST_F(SurveyTest, UnfinishedCopiesInNumberedFoldersGoWithoutTheOption) {
    WriteFile(Card() / "001/.velbrook-Xy12zW.tmp", 100);
    WriteFile(Card() / "001/kept.mp3", 100);
    WriteFile(Card() / "Sub/.velbrook-Xy12zW.tmp", 100);
#ifndef _WIN32
    WriteFile(dir.Path() / "elsewhere/.velbrook-Qq12zW.tmp", 100);
    fs::create_directory_symlink(dir.Path() / "elsewhere", Card() / "002");
#endif
    view.beforeCopying = 1;
    EXPECT_EQ(Survey().Count(), 2);
    EXPECT_FALSE(fs::exists(Card() / "001/.velbrook-Xy12zW.tmp"));
    EXPECT_TRUE(fs::exists(Card() / "001/kept.mp3"));
    EXPECT_TRUE(fs::exists(Card() / "Sub/.velbrook-Xy12zW.tmp")) << "only numbered folders are the program's";
#ifndef _WIN32
    EXPECT_TRUE(fs::exists(dir.Path() / "elsewhere/.velbrook-Qq12zW.tmp")) << "nothing off the card";
#endif
}

// A killed run left copies in its staging folder: they go, and the folder
// with them when nothing else is in it.
TEST_F(SurveyTest, TheStagingFolderOfAKilledRunIsCleared) {
    WriteFile(Card() / ".velbrook-incoming/.velbrook-Xy12zW.tmp", 100);
    view.beforeCopying = 1;
    EXPECT_EQ(Survey().Count(), 2);
    EXPECT_FALSE(fs::exists(Card() / ".velbrook-incoming"));

    WriteFile(Card() / ".velbrook-incoming/.velbrook-Xy12zW.tmp", 100);
    WriteFile(Card() / ".velbrook-incoming/notes.txt", 100);
    Survey();
    EXPECT_FALSE(fs::exists(Card() / ".velbrook-incoming/.velbrook-Xy12zW.tmp"));
    EXPECT_TRUE(fs::exists(Card() / ".velbrook-incoming/notes.txt")) << "nothing but the run's own copies";
}

TEST_F(SurveyTest, StopDoesNotInterruptTheDeletions) {
    view.onYield = [this](int) { stop.raised = true; };
    EXPECT_EQ(Survey().Count(), 2);
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"list.m3u", "pic.jpg"}));
}

TEST_F(SurveyTest, NamesEqualApartFromCaseKeepTheFirst) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows folder cannot hold two names that differ in letter case only";
#endif
    WriteFile(Card() / "A.MP3", 100);
    view.beforeCopying = 1;
    const KeyedList names = Survey();
    EXPECT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Item("\\a.mp3"), "A.MP3");
}

// An empty file under a song's name (what a card pulled during a rename can
// leave) is no song: it goes in either mode, so that a whole copy takes its name.
TEST_F(SurveyTest, AnEmptySongIsNoSongInEitherMode) {
    for (const int mode : {1, 0}) {
        WriteFile(Card() / "empty.mp3", 0);
        view.beforeCopying = mode;
        const KeyedList names = Survey();
        EXPECT_FALSE(names.HasKey(NameKey("empty.mp3"))) << mode;
        EXPECT_FALSE(fs::exists(Card() / "empty.mp3")) << mode;
    }
}

// Whatever leads off the held folder is not the run's: found in the survey,
// it refuses the run before anything is deleted.
TEST_F(SurveyTest, NumberedFolderThatIsNotTheCardsOwnRefusesBeforeDeleting) {
    view.options.songsPerFolder = 5;
    WriteFile(Card() / "002", 10);
    EXPECT_THROW(Survey(), RunRefused) << "a file where a numbered folder goes";
    fs::remove(Card() / "002");
#ifndef _WIN32
    WriteFile(dir.Path() / "elsewhere/mine.mp3", 100);
    fs::create_directory_symlink(dir.Path() / "elsewhere", Card() / "001");
    EXPECT_THROW(Survey(), RunRefused) << "a link";
    EXPECT_TRUE(fs::exists(dir.Path() / "elsewhere/mine.mp3"));
#endif
    EXPECT_TRUE(fs::exists(Card() / "a.mp3"));
}

}  // namespace
}  // namespace velbrook
