/*
 * Collects a song's texts, year, length, rating and play count from its tags. ReadSongFacts first
 * asks TagLib's property map, which is alike for all formats, then looks into the ID3v2 frames of
 * an MPEG file or the "rate" item of an MP4 file. For the rating the first source that gives one
 * wins, in the order FMPS_RATING, RATING, then the format's own; for plays the largest count wins.
 * A file that cannot be read gives the default facts.
 */
#include "platform/taglib/SongFactsReader.h"

#include <fileref.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <popularimeterframe.h>
#include <tpropertymap.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/common/ConversionCache.h"
#include "platform/taglib/PropertyText.h"

namespace velbrook {

namespace {

// The number a text holds, whole or with a fraction; none when it holds none.
std::optional<double> Decimal(std::string_view text) {
    // strtod needs a closing zero, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // strtod also accepts "inf" and "nan", so those are refused along with negative numbers. Text
    // after the number is ignored: "12 plays" gives 12.
    if (end == copy.c_str() || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

std::int64_t Count(std::string_view text) {
    const auto value = Decimal(text);
    // The fraction is cut off, so "3.7" counts as 3. Text without a number gives 0, which cannot
    // lower a count already found.
    return value ? static_cast<std::int64_t>(*value) : 0;
}

// Halves round away from zero, so 3.5 becomes 4 stars.
std::int32_t Stars(double stars) { return std::clamp(static_cast<std::int32_t>(std::lround(stars)), 0, 5); }

// ID3v2's play counter: a big-endian number of four bytes or more.
std::int64_t PlayCounter(const TagLib::ID3v2::Tag& tag) {
    std::int64_t plays = 0;
    for (const auto* frame : tag.frameList("PCNT")) {
        // The rendered frame begins with a ten-byte header; the counter is what follows. The bytes
        // 00 00 01 02 give 258, and no more than eight are read, as many as the result holds.
        const TagLib::ByteVector data = frame->render().mid(10);
        std::int64_t count = 0;
        for (std::size_t i = 0; i < data.size() && i < 8; ++i)
            count = (count << 8) | static_cast<unsigned char>(data[i]);
        plays = std::max(plays, count);
    }
    return plays;
}

void ReadId3Counts(const TagLib::ID3v2::Tag& tag, SongFacts& facts) {
    facts.plays = std::max(facts.plays, PlayCounter(tag));
    for (auto* frame : tag.frameList("POPM")) {
        // A frame under this ID that TagLib made as another class has no rating to ask for and is
        // passed over.
        const auto* popm = dynamic_cast<const TagLib::ID3v2::PopularimeterFrame*>(frame);
        if (!popm) continue;
        facts.plays = std::max<std::int64_t>(facts.plays, popm->counter());
        const std::int32_t stars = StarsOfPopularimeter(popm->rating());
        // A file may hold one such frame per player. The first with a rating is kept, while the
        // play counts above go on to the largest.
        if (facts.rating == SongFacts::kUnrated) facts.rating = stars;
    }
}

void ReadMp4Rate(TagLib::MP4::File& file, SongFacts& facts) {
    const TagLib::MP4::Tag* tag = file.tag();
    if (!tag || !tag->contains("rate") || facts.rating != SongFacts::kUnrated) return;
    const TagLib::MP4::Item item = tag->item("rate");
    const TagLib::StringList texts = item.toStringList();
    // The item may hold text or a number. With no text the integer is turned into one, so both
    // forms go through the same scale: 80 gives 4 stars either way.
    facts.rating = texts.isEmpty() ? StarsOfRating(std::to_string(item.toInt())) : StarsOfRating(Utf8(texts.front()));
}

}  // namespace

std::int32_t StarsOfPopularimeter(std::int32_t value) {
    // Steps of Windows Media Player and those of a linear scale meet in these bands.
    if (value <= 0) return SongFacts::kUnrated;
    // Windows Media Player writes 1, 64, 128, 196 and 255 for one to five stars; a linear scale
    // has 51, 102, 153, 204 and 255. Both series fall into bands 1 to 5 in order, so a changed
    // limit must still keep each pair together.
    if (value <= 54) return 1;
    if (value <= 110) return 2;
    if (value <= 170) return 3;
    if (value <= 229) return 4;
    return 5;
}

std::int32_t StarsOfFmps(std::string_view text) {
    const auto value = Decimal(text);
    // FMPS ratings run from 0 to 1, so 0.8 gives 4 stars and anything above 1 is taken as no
    // rating.
    if (!value || *value > 1) return SongFacts::kUnrated;
    return Stars(*value * 5);
}

std::int32_t StarsOfRating(std::string_view text) {
    const auto value = Decimal(text);
    if (!value || *value > 100) return SongFacts::kUnrated;
    // Two scales share this field. Up to 5 the number is the stars themselves, above that it is
    // out of 100: "4" and "80" both give 4.
    return Stars(*value <= 5 ? *value : *value / 20);
}

SongFacts ReadSongFacts(const std::string& hostPath) {
    SongFacts facts;
    const std::filesystem::path path = PathFromUtf8(hostPath);
    // Fast keeps TagLib from scanning the whole file for its length, which may then be an
    // estimate.
    TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Fast);
    if (file.isNull() || !file.file()->isValid()) return facts;
    const TagLib::PropertyMap properties = file.file()->properties();
    facts.title = FirstProperty(properties, {"TITLE"});
    facts.artist = FirstProperty(properties, {"ARTIST"});
    facts.albumArtist = FirstProperty(properties, {"ALBUMARTIST", "ALBUM ARTIST"});
    facts.album = FirstProperty(properties, {"ALBUM"});
    facts.genre = FirstProperty(properties, {"GENRE"});
    // Only the year is wanted: "2004-05-17" is cut to "2004". When the text does not start with a
    // number, from_chars leaves facts.year as it was.
    const std::string date = FirstProperty(properties, {"DATE", "YEAR", "ORIGINALDATE"}).substr(0, 4);
    std::from_chars(date.data(), date.data() + date.size(), facts.year);
    if (file.audioProperties()) facts.seconds = file.audioProperties()->lengthInSeconds();
    if (const std::string fmps = FirstProperty(properties, {"FMPS_RATING"}); !fmps.empty())
        facts.rating = StarsOfFmps(fmps);
    // Also tried when FMPS_RATING was there but out of range, since that leaves the song unrated.
    if (const std::string rating = FirstProperty(properties, {"RATING"});
        !rating.empty() && facts.rating == SongFacts::kUnrated) {
        facts.rating = StarsOfRating(rating);
    }
    for (const char* key : {"PLAY_COUNT", "PLAYCOUNT", "FMPS_PLAYCOUNT"}) {
        facts.plays = std::max(facts.plays, Count(FirstProperty(properties, {key})));
    }
    // An MPEG file without an ID3v2 tag falls to the next test, fails the MP4 cast and keeps what
    // the properties gave.
    if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(file.file()); mp3 && mp3->ID3v2Tag()) {
        ReadId3Counts(*mp3->ID3v2Tag(), facts);
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file.file())) {
        ReadMp4Rate(*mp4, facts);
    }
    return facts;
}

}  // namespace velbrook
