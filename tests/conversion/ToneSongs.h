#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velbrook::test {

// A song made for a test by the ffmpeg program: a tone of some seconds,
// encoded by `codec` ("flac", "libvorbis", "libopus", "aac", "alac",
// "pcm_s16le") with the tags title, artist, album, track, date and genre.
struct ToneSong {
    std::string codec = "flac";
    double seconds = 5;
    int channels = 2;
    int sampleRate = 48000;
    std::string title = "A Tone";
    // The track and disc tags as written ("3/12"); none where empty.
    std::string track = "7";
    std::string disc{};
    // A small picture embedded as the song's cover art.
    bool coverArt = false;
    // A picture file embedded as the song's cover art instead.
    std::string cover{};
    // More of FFmpeg's arguments for the output: "-metadata composer=X" ...
    std::string extra{};
};

// False with the reason in `why` when this machine has no ffmpeg program.
bool CanMakeSongs(std::string& why);
void MakeSong(const std::filesystem::path& path, const ToneSong& song);

// What the ffprobe program reads in a file: its tags, duration and streams.
struct Probed {
    std::map<std::string, std::string> tags;
    double seconds = 0;
    std::vector<std::string> codecs;  // one per stream, in order
    std::vector<int> channels;        // one per audio stream
};
Probed Probe(const std::filesystem::path& path);

// The bitrate of every MPEG audio frame after the file's ID3v2 tag, in kbit/s.
std::vector<int> Mp3FrameBitrates(const std::filesystem::path& path);
// The version of the file's ID3v2 tag (3 for ID3v2.3); 0 when it has none.
int Id3Version(const std::filesystem::path& path);

// A song as FFmpeg's own decoder and its ebur128 filter hear it, apart from
// the program's meter: integrated loudness, and the highest sample in dBFS.
struct Heard {
    double lufs = 0;
    double maxVolumeDb = 0;
    double truePeakDb = 0;
};
Heard Hear(const std::filesystem::path& path);
// Every tag ffprobe reads in the file and its streams, by its name in lower case.
std::map<std::string, std::string> AllTags(const std::filesystem::path& path);
// The MD5 of the file's audio as FFmpeg decodes it.
std::string AudioMd5(const std::filesystem::path& path);
// False with the reason in `why` when mp3check, which checks MP3 frames' CRCs, is missing.
bool CanCheckFrames(std::string& why);
// What mp3check -e says is wrong with the MP3's frames (their headers and CRCs); empty when nothing.
std::string FrameErrors(const std::filesystem::path& path);

// False with the reason in `why` when mutagen, the tag reader the tests trust, is missing.
bool CanReadTags(std::string& why);
// The MP3's ID3v2 tag as mutagen reads it: "version", "tag_bytes", each text
// frame's ID as "latin1:text" or "utf16:text", "APIC" as
// "mime:type:description:bytes:WxH:baseline".
std::map<std::string, std::string> ReadId3(const std::filesystem::path& path);

}  // namespace velbrook::test
