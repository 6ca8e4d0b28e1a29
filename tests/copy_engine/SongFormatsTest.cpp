/*
 * Pins how a set of song formats is written and read as text, and what such a set means for a
 * single file name. Each row of the table puts one name and one set through the same four
 * questions, so that the answers are checked against each other.
 */
#include "copy_engine/SongFormats.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

TEST(SongFormatsTest, AListNamesTheFormatsInTheDialogsOrder) {
    EXPECT_EQ(FormatList(kMp3AndWma), "mp3,wma");
    EXPECT_EQ(FormatList(kAllFormats), "mp3,wma,m4a,ogg,opus,flac,wav");
    // 33 is 1 + 32, one bit for each of the two formats; blanks, capitals and the order in the
    // text make no difference.
    EXPECT_EQ(ParseFormatList(" FLAC, mp3 "), 33u);
    // The repeated wav counts once, and the output follows the fixed order, not that of the text.
    EXPECT_EQ(FormatList(*ParseFormatList("wav,m4a,wav")), "m4a,wav");
    // One unknown name refuses the whole list, even beside a valid mp3.
    for (const char* refused : {"", "mp3,aiff", ",", "mp4"})
        EXPECT_EQ(ParseFormatList(refused), std::nullopt) << refused;
}

TEST(SongFormatsTest, EachNameIsCopiedConvertedOrLeftAlone) {
    struct Case {
        const char* name;
        SongFormats formats;
        bool song, cardMusic, converts;
        const char* cardName;
    };
    const SongFormats plain{};
    const SongFormats converting{kMp3AndWma, true};
    // The mask holds what is copied unchanged: with flac alone in it, a wma is converted, while
    // the set above copies it.
    const SongFormats flacCopied{static_cast<std::uint32_t>(MusicFormat::Flac), true};
    const Case cases[] = {
        {"a.MP3", plain, true, true, false, "a.MP3"},
        {"a.flac", plain, false, false, false, "a.flac"},
        {"a.flac", converting, true, false, true, "a.mp3"},
        {"a.b.Opus", converting, true, false, true, "a.b.mp3"},
        {"a.wma", converting, true, true, false, "a.wma"},
        {"a.mp3", flacCopied, true, true, false, "a.mp3"},  // an MP3 is never converted
        {"a.wma", flacCopied, true, false, true, "a.mp3"},
        {"a.flac", flacCopied, true, true, false, "a.flac"},
        {"a.txt", converting, false, false, false, "a.txt"},
        {".flac", converting, false, false, false, ".flac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.formats.IsSong(c.name), c.song);
        EXPECT_EQ(c.formats.IsCardMusic(c.name), c.cardMusic);
        EXPECT_EQ(c.formats.Converts(c.name), c.converts);
        EXPECT_EQ(c.formats.CardFileName(c.name), c.cardName);
    }
    EXPECT_TRUE((SongFormats{static_cast<std::uint32_t>(MusicFormat::Aac), false}.ProbesCodec("x.M4A")));
    EXPECT_FALSE((SongFormats{static_cast<std::uint32_t>(MusicFormat::Aac), false}.ProbesCodec("x.aac")));
    EXPECT_FALSE(plain.ProbesCodec("x.m4a"));
}

}  // namespace
}  // namespace velbrook
