/*
 * Makes test songs and reads audio files back by running command-line programs, mostly ffmpeg and
 * ffprobe, and parsing what they print. Nearly all of it goes through Output, which returns a
 * command's text, with Quoted protecting paths and tags from the shell. The bitrate and ID3
 * version readers instead parse the file's bytes themselves. The Can... functions tell a test
 * whether the programs are there and should be asked first, since the helpers do not check for
 * them.
 */
#include "conversion/ToneSongs.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace velbrook::test {

namespace {

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // one and opens it again: it's becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The command's exit status is not passed on. Callers that care must see a failure in the text or
// in the file it should have made.
std::string Output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string text;
    std::array<char, 4096> buffer{};
    // fread gives 0 at the end of the output, which ends the loop; a short read in between is
    // simply appended.
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        text.append(buffer.data(), read);
    return text;
}

std::vector<unsigned char> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tag's full length with its ten-byte header, which is also the offset of the first audio
// frame; 0 when the file has no tag. The size has seven bits a byte: 0, 0, 2, 1 give 257, and so
// 267 in all.
std::size_t Id3Size(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 10 || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3') return 0;
    return 10 + ((std::size_t{bytes[6]} << 21) | (std::size_t{bytes[7]} << 14) | (std::size_t{bytes[8]} << 7) |
                 std::size_t{bytes[9]});
}

}  // namespace

Heard Hear(const std::filesystem::path& path) {
    // ffmpeg writes its measurements to the error stream, hence the 2>&1.
    const std::string said = Output("ffmpeg -nostats -hide_banner -i " + Quoted(path.string()) +
                                    " -af ebur128=peak=true,volumedetect -f null - 2>&1");
    const auto after = [&said](const std::string& label) {
        // ebur128 also logs running values while it decodes, so the last match is the one from its
        // closing summary. stod skips the blanks before the number and stops at the unit after it.
        const auto at = said.rfind(label);
        if (at == std::string::npos) throw std::runtime_error("ffmpeg gave no " + label + ": " + said);
        return std::stod(said.substr(at + label.size()));
    };
    // The order must be that of Heard's fields.
    return {after("I:"), after("max_volume:"), after("Peak:")};
}

std::map<std::string, std::string> AllTags(const std::filesystem::path& path) {
    std::map<std::string, std::string> tags;
    std::istringstream lines(
        Output("ffprobe -v error -show_entries format_tags:stream_tags -of default=nw=1 " + Quoted(path.string())));
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (!line.starts_with("TAG:") || equals == std::string::npos) continue;
        std::string name = line.substr(4, equals - 4);
        // tolower is undefined for negative values, which a plain char of a UTF-8 name can have.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The line is split at its first equals sign, so a value may contain others. When the file
        // and a stream carry the same name, the later line wins.
        tags[name] = line.substr(equals + 1);
    }
    return tags;
}

std::string AudioMd5(const std::filesystem::path& path) {
    // -map 0:a leaves embedded pictures out, so a change of cover art does not change the sum. If
    // decoding fails, the error text becomes part of the result.
    return Output("ffmpeg -v error -i " + Quoted(path.string()) + " -map 0:a -f md5 - 2>&1");
}

bool CanCheckFrames(std::string& why) {
    if (std::system("command -v mp3check > /dev/null 2>&1") == 0) return true;
    why = "mp3check, which checks the MP3 frames' CRCs, is not installed";
    return false;
}

std::string FrameErrors(const std::filesystem::path& path) {
    // Its tags are no frames, and a variable bitrate is no error.
    return Output("mp3check -e -S -G -B " + Quoted(path.string()) + " 2>&1 || echo failed");
}

bool CanMakeSongs(std::string& why) {
    if (std::system("ffmpeg -version > /dev/null 2>&1") == 0 && std::system("ffprobe -version > /dev/null 2>&1") == 0) {
        return true;
    }
    why = "the ffmpeg and ffprobe programs, which make and read the test songs, are not installed";
    return false;
}

void MakeSong(const std::filesystem::path& path, const ToneSong& song) {
    std::filesystem::create_directories(path.parent_path());
    std::ostringstream command;
    command << "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=" << song.sampleRate
            << ":duration=" << song.seconds;
    if (song.coverArt)
        command << " -f lavfi -i color=c=red:s=64x64:d=1 -map 0 -map 1 -c:v png -disposition:v attached_pic";
    // The picture is a second input, so its -i has to stand before the output's options. -c:v copy
    // embeds the file's picture as it is, so a progressive JPEG stays progressive.
    if (!song.cover.empty())
        command << " -i " << Quoted(song.cover) << " -map 0 -map 1 -c:v copy -disposition:v attached_pic";
    command << " -ac " << song.channels << " -c:a " << song.codec << " -metadata title=" << Quoted(song.title)
            << " -metadata artist=Tester -metadata album=Tones -metadata date=2024 -metadata genre=Ambient";
    if (!song.track.empty()) command << " -metadata track=" << Quoted(song.track);
    if (!song.disc.empty()) command << " -metadata disc=" << Quoted(song.disc);
    // Comes after the fixed tags, so that a -metadata of the same name in `extra` replaces them.
    command << " " << song.extra;
    command << " " << Quoted(path.string()) << " 2>&1";
    const std::string said = Output(command.str());
    // The missing file is the sign of failure here, and ffmpeg's own words go into the exception.
    if (!std::filesystem::exists(path)) throw std::runtime_error("ffmpeg made no " + path.string() + ": " + said);
}

Probed Probe(const std::filesystem::path& path) {
    Probed probed;
    std::istringstream lines(
        Output("ffprobe -v error -show_entries format=duration:format_tags:stream=codec_name,channels "
               "-of default=nw=1 " +
               Quoted(path.string())));
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        // The whole key is compared, so a tag named duration, which arrives as "TAG:duration", is
        // not taken for the file's length. Text that is no number gives 0.
        if (key == "duration") probed.seconds = std::atof(value.c_str());
        if (key == "codec_name") probed.codecs.push_back(value);
        if (key == "channels") probed.channels.push_back(std::atoi(value.c_str()));
        // Unlike in AllTags, the names keep their case and only the file's own tags are asked for,
        // not those of its streams.
        if (key.starts_with("TAG:")) probed.tags[key.substr(4)] = value;
    }
    return probed;
}

std::vector<int> Mp3FrameBitrates(const std::filesystem::path& path) {
    // MPEG-1 Layer III, by the header's bitrate index.
    static constexpr int kRates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kSampleRates[] = {44100, 48000, 32000, 0};
    const std::vector<unsigned char> bytes = Bytes(path);
    std::vector<int> rates;
    std::size_t at = Id3Size(bytes);
    while (at + 4 <= bytes.size()) {
        // The mask leaves out the lowest bit, which tells whether the frame has a CRC, so FA and
        // FB both pass. The walk ends at the first other header, so an MPEG-2 file gives an empty
        // list.
        if (bytes[at] != 0xFF || (bytes[at + 1] & 0xFE) != 0xFA) break;  // MPEG-1, Layer III
        const int rate = kRates[bytes[at + 2] >> 4];
        const int sampleRate = kSampleRates[(bytes[at + 2] >> 2) & 3];
        // Without a known bitrate and sample rate the frame's length cannot be worked out, and a
        // sample rate of 0 would divide by zero below.
        if (rate == 0 || sampleRate == 0) break;
        rates.push_back(rate);
        // A frame holds 1152 samples, hence 144 bytes for each bit per sample. At 128 kbit/s and
        // 44100 Hz that is 417 bytes, rounded down, or 418 with the padding bit set.
        at += static_cast<std::size_t>(144 * rate * 1000 / sampleRate + ((bytes[at + 2] >> 1) & 1));
    }
    return rates;
}

bool CanReadTags(std::string& why) {
    // The interpreter is given by its full path, the same one ReadId3 runs, so the answer holds
    // for that call.
    if (std::system("/usr/bin/python3 -c 'import mutagen' 2> /dev/null") == 0) return true;
    why = "python3-mutagen, which reads the tags back, is not installed";
    return false;
}

std::map<std::string, std::string> ReadId3(const std::filesystem::path& path) {
    std::map<std::string, std::string> tags;
    std::istringstream lines(Output("/usr/bin/python3 " + Quoted(READ_ID3_SCRIPT) + " " + Quoted(path.string())));
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) tags[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return tags;
}

int Id3Version(const std::filesystem::path& path) {
    const std::vector<unsigned char> bytes = Bytes(path);
    // A size above 0 also means that at least ten bytes were read, so byte 3, the tag's major
    // version, exists.
    return Id3Size(bytes) > 0 ? bytes[3] : 0;
}

}  // namespace velbrook::test
