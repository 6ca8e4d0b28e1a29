/*
 * Opens a song with FFmpeg and hands its packets to a decoder, turning FFmpeg's error codes into
 * ConversionFailed. OpenInput builds on OpenHeader; AudioStream then picks the stream and its
 * decoder, OpenDecoder readies that decoder, and ReadPackets feeds it to the end of the file. The
 * handles own what they hold, so a throw at a later step frees what was opened before.
 */
#include "platform/ffmpeg/FfmpegInput.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace velbrook {

namespace {

using Kind = ConversionFailed::Kind;

// These codes come from the system and speak of the path or the disk, not of the song's content.
// ESTALE, a network file gone stale, is not defined on every platform.
bool IsReadError(int error) {
#ifdef ESTALE
    if (error == AVERROR(ESTALE)) return true;
#endif
    return error == AVERROR(ENOENT) || error == AVERROR(EACCES) || error == AVERROR(EIO) || error == AVERROR(ENXIO) ||
           error == AVERROR(ENODEV) || error == AVERROR(EPERM);
}

// The demuxer a song's extension names: the content must be what the name says.
const AVInputFormat* DemuxerFor(const std::string& path) {
    // "Song.M4A" gives "m4a" and then "mp4", the name FFmpeg knows its demuxer by. A path without
    // a dot gives null, which OpenHeader reports.
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return nullptr;
    std::string extension = path.substr(dot + 1);
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (extension == "m4a") extension = "mp4";
    if (extension == "opus" || extension == "oga") extension = "ogg";
    if (extension == "wma") extension = "asf";
    return av_find_input_format(extension.c_str());
}

}  // namespace

std::string ErrorText(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(error, text.data(), text.size());
    return text.data();
}

[[noreturn]] void FailReading(int error, const std::string& what) {
    throw ConversionFailed(IsReadError(error) ? Kind::SourceUnreadable : Kind::Undecodable,
                           what + ": " + ErrorText(error));
}

Input OpenHeader(const std::string& path) {
    const AVInputFormat* demuxer = DemuxerFor(path);
    if (!demuxer) throw ConversionFailed(Kind::Undecodable, "no demuxer for this kind of file");
    // FFmpeg frees the context itself when opening fails, so the handle takes it over only on
    // success.
    AVFormatContext* raw = nullptr;
    if (const int error = avformat_open_input(&raw, path.c_str(), demuxer, nullptr); error < 0) {
        FailReading(error, "cannot be opened as " + std::string(demuxer->name));
    }
    return Input(raw);
}

Input OpenInput(const std::string& path) {
    Input input = OpenHeader(path);
    if (const int error = avformat_find_stream_info(input.get(), nullptr); error < 0) {
        FailReading(error, "cannot be read");
    }
    return input;
}

int AudioStream(AVFormatContext& input, const AVCodec** decoder) {
    const int index = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, -1, decoder, 0);
    if (index == AVERROR_DECODER_NOT_FOUND) throw ConversionFailed(Kind::Undecodable, "no decoder for its codec");
    if (index < 0) throw ConversionFailed(Kind::Undecodable, "holds no audio");
    return index;
}

Codec OpenDecoder(AVFormatContext& input, int stream, const AVCodec& decoder) {
    Codec context(avcodec_alloc_context3(&decoder));
    avcodec_parameters_to_context(context.get(), input.streams[stream]->codecpar);
    if (const int error = avcodec_open2(context.get(), &decoder, nullptr); error < 0) {
        FailReading(error, "its decoder refuses it");
    }
    // The resampler needs to know which channel is which. The count is read first because uninit
    // clears it; two unnamed channels become plain stereo.
    if (context->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int channels = context->ch_layout.nb_channels;
        av_channel_layout_uninit(&context->ch_layout);
        av_channel_layout_default(&context->ch_layout, channels);
    }
    return context;
}

void ReadPackets(AVFormatContext& input, int stream, const std::atomic<bool>& cancel,
                 const std::function<void(const AVPacket*)>& decode) {
    Packet packet(av_packet_alloc());
    while (true) {
        if (cancel) throw ConversionFailed(Kind::Stopped, "stopped");
        const int read = av_read_frame(&input, packet.get());
        if (read == AVERROR_EOF) break;
        if (read < 0) FailReading(read, "cannot be read");
        if (packet->stream_index == stream) decode(packet.get());
        // Packets of other streams, such as a cover, are released too; without this their buffers
        // would leak on the next read.
        av_packet_unref(packet.get());
    }
    decode(nullptr);
}

double SecondsOf(const AVFormatContext& input, const AVStream& stream) {
    // 441000 ticks of 1/44100 s make 10 s. The container's own length counts in microseconds and
    // is the fallback; 0 means that neither is known.
    if (stream.duration > 0) return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    if (input.duration > 0) return static_cast<double>(input.duration) / AV_TIME_BASE;
    return 0;
}

}  // namespace velbrook
