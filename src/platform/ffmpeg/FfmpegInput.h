#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/Converter.h"
#include "platform/ffmpeg/FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace velbrook {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// FFmpeg's message for an error code.
std::string ErrorText(int error);
// A failure to read a song: SourceUnreadable when its disk failed, else Undecodable.
[[noreturn]] void FailReading(int error, const std::string& what);
// The file's header read, by the demuxer its extension names, so a file is
// never taken for what it is not: its tags are known, its streams not yet measured.
Input OpenHeader(const std::string& path);
// The file opened and its streams measured.
Input OpenInput(const std::string& path);
// The index of the song's audio stream, and its decoder.
int AudioStream(AVFormatContext& input, const AVCodec** decoder);
// The stream's decoder opened, its channels in their usual order where the file names none.
Codec OpenDecoder(AVFormatContext& input, int stream, const AVCodec& decoder);
// Reads the song to its end, handing each packet of the stream to `decode`,
// then nullptr for the decoder's last frames; Kind::Stopped when `cancel` is raised.
void ReadPackets(AVFormatContext& input, int stream, const std::atomic<bool>& cancel,
                 const std::function<void(const AVPacket*)>& decode);
// The stream's length in seconds, from its header.
double SecondsOf(const AVFormatContext& input, const AVStream& stream);

}  // namespace velbrook
