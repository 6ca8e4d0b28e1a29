/*
 * Builds an ID3v2.3 tag in memory and returns its bytes without touching a file. RenderId3v23
 * hands each value to a helper that makes a frame and passes it to the tag, then renders all of
 * them at once. Missing values travel as empty strings, which AddText and AddCover leave out, so
 * the caller needs no check for each field.
 */
#include "platform/taglib/Id3v23Tag.h"

#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <textidentificationframe.h>

#include <memory>

namespace velbrook {

namespace {

// The encoding has to be named: TagLib otherwise takes the bytes as Latin-1, and an "é" would turn
// into two characters.
TagLib::String Text(const std::string& utf8) { return {utf8, TagLib::String::UTF8}; }

// Latin-1 is asked for: TagLib writes a text that does not fit it as UTF-16 in an ID3v2.3 tag.
void AddText(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
    if (text.empty()) return;
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(id, TagLib::String::Latin1);
    frame->setText(Text(text));
    // The tag owns its frames and deletes them, so the pointer must be released here or the frame
    // would be freed twice.
    tag.addFrame(frame.release());
}

std::string Pair(std::int32_t number, std::int32_t total) {
    // Track 3 of 12 gives "3/12", and track 3 with no total gives "3". Without a number the total
    // is dropped as well, and the empty result makes AddText write no frame.
    if (number == 0) return {};
    std::string text = std::to_string(number);
    if (total > 0) text.append(1, '/').append(std::to_string(total));
    return text;
}

void AddCover(TagLib::ID3v2::Tag& tag, const std::string& jpeg) {
    if (jpeg.empty()) return;
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    frame->setTextEncoding(TagLib::String::Latin1);
    frame->setMimeType("image/jpeg");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(TagLib::ByteVector(jpeg.data(), static_cast<unsigned>(jpeg.size())));
    tag.addFrame(frame.release());
}

// ReplayGain's fields as foobar2000 and Rockbox read them from an ID3v2.3 tag.
void AddUserText(TagLib::ID3v2::Tag& tag, const char* description, const std::string& text) {
    auto frame = std::make_unique<TagLib::ID3v2::UserTextIdentificationFrame>(TagLib::String::Latin1);
    // These frames all carry the ID TXXX, so the description is what tells one field from another.
    frame->setDescription(description);
    frame->setText(Text(text));
    tag.addFrame(frame.release());
}

void AddGains(TagLib::ID3v2::Tag& tag, const GainTags& gains) {
    AddUserText(tag, "REPLAYGAIN_TRACK_GAIN", ReplayGainText(gains.trackGainDb));
    AddUserText(tag, "REPLAYGAIN_TRACK_PEAK", ReplayGainPeakText(gains.trackPeak));
    if (!gains.albumGainDb) return;
    AddUserText(tag, "REPLAYGAIN_ALBUM_GAIN", ReplayGainText(*gains.albumGainDb));
    AddUserText(tag, "REPLAYGAIN_ALBUM_PEAK", ReplayGainPeakText(gains.albumPeak));
}

}  // namespace

std::string RenderId3v23(const SongTags& tags, const std::optional<GainTags>& gains) {
    // Gains alone are enough for a tag, even when no text or cover is set.
    if (tags.Empty() && !gains) return {};
    TagLib::ID3v2::Tag tag;
    AddText(tag, "TIT2", tags.title);
    AddText(tag, "TPE1", tags.artist);
    AddText(tag, "TPE2", tags.albumArtist);
    AddText(tag, "TALB", tags.album);
    AddText(tag, "TRCK", Pair(tags.track, tags.tracks));
    AddText(tag, "TPOS", Pair(tags.disc, tags.discs));
    // Written as TYER in an ID3v2.3 tag.
    AddText(tag, "TDRC", tags.year > 0 ? std::to_string(tags.year) : std::string{});
    AddText(tag, "TCON", tags.genre);
    AddText(tag, "TCOM", tags.composer);
    AddCover(tag, tags.cover);
    if (gains) AddGains(tag, *gains);
    // The version must be given, as TagLib renders ID3v2.4 by default.
    const TagLib::ByteVector rendered = tag.render(TagLib::ID3v2::v3);
    // Built from pointer and length because the tag holds zero bytes, at which a plain C string
    // would end.
    return {rendered.data(), rendered.size()};
}

}  // namespace velbrook
