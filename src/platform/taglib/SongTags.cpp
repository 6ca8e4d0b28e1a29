/*
 * Fills SongTags from a file opened with TagLib: texts and numbers come from its property map,
 * which has the same keys for every format, and the cover from the concrete file class, as each
 * format stores pictures its own way. Both public readers skip the audio properties and end in
 * TagsOf, which hands the picture to the caller's CoverFit. They fail differently: ReadSongTags
 * returns none for a file that does not open, while ReadMp3Tags throws there and returns none for
 * an ID3v2 tag it cannot use.
 */
#include "platform/taglib/SongTags.h"

#include <asffile.h>
#include <attachedpictureframe.h>
#include <fileref.h>
#include <flacfile.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <opusfile.h>
#include <rifffile.h>
#include <tpropertymap.h>
#include <vorbisfile.h>
#include <wavfile.h>

#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "platform/common/ConversionCache.h"
#include "platform/taglib/Id3Header.h"
#include "platform/taglib/PropertyText.h"

namespace velbrook {

namespace {

// The positive number a text starts with, else 0. Parsing stops at the first character that is no
// digit, so "3/12" gives 3; an empty text, a leading space, "-4" or a number too big for 32 bits
// gives 0.
std::int32_t Number(const std::string& text) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && number > 0 ? number : 0;
}

// "3/12" as 3 and 12; a total given apart wins over none.
void NumberPair(const std::string& text, const std::string& totalText, std::int32_t& number, std::int32_t& total) {
    // With "3/12" the total is 12 whatever totalText says; with "3", or "3/" whose rest is empty,
    // it comes from totalText.
    number = Number(text);
    const auto slash = text.find('/');
    total = slash == std::string::npos ? 0 : Number(text.substr(slash + 1));
    if (total == 0) total = Number(totalText);
}

// The first front cover wins wherever it stands in the list; the first picture of another type is
// only kept in case none follows. A null tag gives no bytes.
TagLib::ByteVector Id3Cover(const TagLib::ID3v2::Tag* tag) {
    if (!tag) return {};
    const TagLib::ID3v2::AttachedPictureFrame* chosen = nullptr;
    for (auto* frame : tag->frameList("APIC")) {
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        // The cast gives null for a frame TagLib holds as another class, and such a frame is
        // passed over.
        if (!picture) continue;
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) return picture->picture();
        if (!chosen) chosen = picture;
    }
    return chosen ? chosen->picture() : TagLib::ByteVector{};
}

// The same choice as Id3Cover, for the picture lists of FLAC files and of Vorbis comments. An
// empty list gives empty bytes, which CoverOf relies on to try a FLAC file's second list.
template <typename Picture>
TagLib::ByteVector FlacCover(const TagLib::List<Picture*>& pictures) {
    const Picture* chosen = nullptr;
    for (const Picture* picture : pictures) {
        if (picture->type() == Picture::FrontCover) return picture->data();
        if (!chosen) chosen = picture;
    }
    return chosen ? chosen->data() : TagLib::ByteVector{};
}

// MP4 cover items carry no picture type, so the first one stands for the front cover.
TagLib::ByteVector Mp4Cover(TagLib::MP4::File& file) {
    const TagLib::MP4::Tag* tag = file.tag();
    if (!tag || !tag->contains("covr")) return {};
    const auto covers = tag->item("covr").toCoverArtList();
    return covers.isEmpty() ? TagLib::ByteVector{} : covers.front().data();
}

TagLib::ByteVector AsfCover(TagLib::ASF::File& file) {
    const TagLib::ASF::Tag* tag = file.tag();
    if (!tag || !tag->contains("WM/Picture")) return {};
    // Empty bytes double as "nothing chosen yet", so a picture without data gives way to a later
    // one.
    TagLib::ByteVector first;
    for (const auto& attribute : tag->attribute("WM/Picture")) {
        const TagLib::ASF::Picture picture = attribute.toPicture();
        if (!picture.isValid()) continue;
        if (picture.type() == TagLib::ASF::Picture::FrontCover) return picture.picture();
        if (first.isEmpty()) first = picture.picture();
    }
    return first;
}

// TagLib's own bytes of the cover, shared, not copied.
TagLib::ByteVector CoverOf(TagLib::File* file) {
    // The ID3v2 tag may be null here; Id3Cover answers that with no bytes.
    if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(file)) return Id3Cover(mp3->ID3v2Tag());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        TagLib::ByteVector cover = FlacCover(flac->pictureList());
        // A FLAC file can hold its pictures in its own blocks or inside the Vorbis comment; the
        // comment is asked only when the blocks give nothing, and may itself be absent.
        if (cover.isEmpty() && flac->xiphComment()) cover = FlacCover(flac->xiphComment()->pictureList());
        return cover;
    }
    if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) return FlacCover(vorbis->tag()->pictureList());
    if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file)) return FlacCover(opus->tag()->pictureList());
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) return Mp4Cover(*mp4);
    if (auto* asf = dynamic_cast<TagLib::ASF::File*>(file)) return AsfCover(*asf);
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) return Id3Cover(wav->ID3v2Tag());
    // A format with no branch above has its texts read but gives no cover.
    return {};
}

SongTags TagsOf(TagLib::File& file, const CoverFit& fit) {
    const TagLib::PropertyMap properties = file.properties();
    SongTags tags;
    tags.title = FirstProperty(properties, {"TITLE"});
    tags.artist = FirstProperty(properties, {"ARTIST"});
    tags.albumArtist = FirstProperty(properties, {"ALBUMARTIST", "ALBUM ARTIST"});
    tags.album = FirstProperty(properties, {"ALBUM"});
    tags.genre = FirstProperty(properties, {"GENRE"});
    tags.composer = FirstProperty(properties, {"COMPOSER"});
    NumberPair(FirstProperty(properties, {"TRACKNUMBER"}), FirstProperty(properties, {"TRACKTOTAL", "TOTALTRACKS"}),
               tags.track, tags.tracks);
    NumberPair(FirstProperty(properties, {"DISCNUMBER"}), FirstProperty(properties, {"DISCTOTAL", "TOTALDISCS"}),
               tags.disc, tags.discs);
    // Only the first four characters count: "2004-05-17" gives 2004, and "20040517" does too
    // instead of becoming one large number.
    tags.year = Number(FirstProperty(properties, {"DATE", "YEAR", "ORIGINALDATE"}).substr(0, 4));
    // An empty CoverFit means the caller wants no cover, and the search for a picture is skipped.
    if (fit) {
        // The view given to fit points into these bytes, so they must stay in a local until it
        // returns; fit must not keep the view.
        const TagLib::ByteVector cover = CoverOf(&file);
        if (!cover.isEmpty()) tags.cover = fit(std::string_view(cover.data(), cover.size()));
    }
    return tags;
}

}  // namespace

// The totals are not looked at: a tag with nothing but "0/12" as its track counts as empty
// although tracks is 12.
bool SongTags::Empty() const {
    return title.empty() && artist.empty() && albumArtist.empty() && album.empty() && genre.empty() &&
           composer.empty() && track == 0 && disc == 0 && year == 0 && cover.empty();
}

std::optional<SongTags> ReadSongTags(const std::string& hostPath, const CoverFit& fit) {
    const std::filesystem::path path = PathFromUtf8(hostPath);
    // False leaves the audio properties unread, as only tags are used.
    TagLib::FileRef file(path.c_str(), false);
    if (file.isNull() || !file.file()->isValid()) return std::nullopt;
    return TagsOf(*file.file(), fit);
}

std::optional<Mp3Tags> ReadMp3Tags(const std::string& hostPath, const CoverFit& fit) {
    const std::filesystem::path path = PathFromUtf8(hostPath);
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isOpen()) throw std::runtime_error("cannot be opened");
    // The declared size is checked against what TagLib found: a positive size without a parsed
    // ID3v2 tag gives none, rather than falling back to ID3v1. A size of 0 means no such tag, and
    // the audio then starts at 0.
    const std::int64_t declared = DeclaredId3Size(file);
    if (declared < 0 || (declared > 0 && !file.hasID3v2Tag())) return std::nullopt;
    return Mp3Tags{TagsOf(file, fit), declared};
}

}  // namespace velbrook
