/*
 * Gathers facts about an MP3's ID3v2 tag by letting TagLib read through a ByteFile instead of
 * opening the path itself. ReadMp3Tag wraps the file in a ByteFileStream, has TagLib parse it, and
 * passes the tag to FactsOf, which counts texts and measures the cover. A read error is stored in
 * the stream while TagLib works and comes out only at the end, so ThrowFailure must run before the
 * facts are returned.
 */
#include "platform/taglib/TaglibTagReader.h"

#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>
#include <tiostream.h>

#include <algorithm>
#include <exception>

#include "platform/FileError.h"
#include "platform/taglib/Id3Header.h"
#include "platform/taglib/PictureHeader.h"

namespace velbrook {

namespace {

// A ByteFile as TagLib reads a file, read-only. A failure of the file is kept
// and thrown again once TagLib is done, not through it.
class ByteFileStream : public TagLib::IOStream {
public:
    // The length is taken once, here, and every later bound rests on it. The stream only refers to
    // the file, which must outlive it.
    explicit ByteFileStream(ByteFile& file) : file_(file), name_(file.Path()), length_(file.Length()) {}

    TagLib::FileName name() const override { return name_.c_str(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        // Cuts the request to what is left: with 100 bytes in the file and the position at 90, a
        // request for 64 gives 10. At the end it gives an empty block without touching the file.
        const auto count = static_cast<std::int64_t>(std::min<std::uint64_t>(length, Left()));
        TagLib::ByteVector block(static_cast<unsigned>(count), '\0');
        try {
            if (count > 0) file_.ReadAt(position_, std::as_writable_bytes(std::span(block.data(), block.size())));
        } catch (const FileError&) {
            failure_ = std::current_exception();
            // Moving to the end makes the failure look like the end of the file, so a read that
            // follows directly gets nothing.
            position_ = length_;
            return {};
        }
        position_ += count;
        return block;
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position from) override {
        const std::int64_t base = from == Beginning ? 0 : from == Current ? position_ : length_;
        // Keeps the position within 0 and the length, which Left relies on, as its unsigned result
        // would wrap if the position passed the end. From position 10, a seek of -20 lands on 0.
        position_ = std::clamp<std::int64_t>(base + offset, 0, length_);
    }
    long tell() const override { return static_cast<long>(position_); }
    long length() override { return static_cast<long>(length_); }
    void truncate(long) override {}

    void ThrowFailure() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::uint64_t Left() const { return static_cast<std::uint64_t>(length_ - position_); }

    ByteFile& file_;
    std::string name_;
    std::int64_t length_;
    std::int64_t position_ = 0;
    std::exception_ptr failure_;
};

// UTF-8 counts as wide too, as does each UTF-16 form.
bool IsWide(TagLib::String::Type type) { return type != TagLib::String::Latin1; }

Mp3TagFacts FactsOf(TagLib::ID3v2::Tag& tag) {
    Mp3TagFacts facts;
    facts.version = static_cast<std::int32_t>(tag.header()->majorVersion());
    const TagLib::ID3v2::AttachedPictureFrame* cover = nullptr;
    for (auto* frame : tag.frameList()) {
        if (const auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
            if (IsWide(text->textEncoding()) && text->toString().isLatin1()) ++facts.wideTextsThatFitLatin1;
        } else if (const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
            // The first picture is taken, and replaced only by a front cover when it is not one
            // itself. Later front covers change nothing.
            if (!cover || (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover &&
                           cover->type() != TagLib::ID3v2::AttachedPictureFrame::FrontCover)) {
                cover = picture;
            }
        }
    }
    if (cover) {
        const TagLib::ByteVector data = cover->picture();
        facts.cover = PictureHeader(std::as_bytes(std::span(data.data(), data.size())));
    }
    return facts;
}

}  // namespace

std::optional<Mp3TagFacts> TaglibTagReader::ReadMp3Tag(ByteFile& file) {
    ByteFileStream stream(file);
    // Stays empty when TagLib finds the file invalid. A valid file without a readable tag gives
    // default facts instead.
    std::optional<Mp3TagFacts> facts;
    {
        // The inner scope destroys TagLib's file, which uses the stream, before a kept failure is
        // thrown.
        TagLib::MPEG::File mp3(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (mp3.isValid()) {
            facts.emplace();
            // A tag that cannot be parsed is told as none, whatever TagLib made of it.
            if (mp3.hasID3v2Tag() && DeclaredId3Size(mp3) >= 0) facts = FactsOf(*mp3.ID3v2Tag());
        }
    }
    stream.ThrowFailure();
    return facts;
}

}  // namespace velbrook
