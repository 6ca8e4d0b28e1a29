/*
 * Decodes one song, resamples it, limits it when a gain is applied, and encodes it into an MP3
 * file headed by a tag made beforehand; it also reads a song's codec, length and track numbers.
 * Samples flow from the decoder through the resampler and the optional limiter into a FIFO, which
 * cuts them into the frame size the encoder wants. Each stage holds some samples back, so at the
 * end they are emptied in that same order. Failures are thrown as ConversionFailed, with a full
 * disk told apart from a song that cannot be converted.
 */
#include "platform/ffmpeg/FfmpegTranscoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/ffmpeg/CoverArt.h"
#include "platform/ffmpeg/FfmpegHandles.h"
#include "platform/ffmpeg/FfmpegInput.h"
#include "platform/ffmpeg/PeakLimiter.h"
#include "platform/taglib/Id3v23Tag.h"
#include "platform/taglib/SongTags.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace velbrook {

namespace {

using Kind = ConversionFailed::Kind;

// The rate of each converted song. Resampler, limiter and encoder all take it from here, and
// timestamps count in samples of it.
constexpr int kSampleRate = 44100;
// A song that decodes to less than this share of its stated length is truncated.
constexpr double kWholeShare = 0.99;
// A leveled song's highest sample, -2 dBFS: its true peak stays within -1 dBTP once encoded.
constexpr float kCeiling = 0.794F;

// Freeing the context does not close its file, so that is done first. After a full run the file is
// already closed and its pointer null; this close serves a conversion that ended in an exception.
struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        if (context->pb) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct ResamplerCloser {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoCloser {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

bool IsFullDisk(int error) {
#ifdef EDQUOT
    // A used-up quota is as good as a full disk to the caller; not all platforms define this code.
    if (error == AVERROR(EDQUOT)) return true;
#endif
    return error == AVERROR(ENOSPC);
}

[[noreturn]] void FailWriting(int error, const std::string& what) {
    throw ConversionFailed(IsFullDisk(error) ? Kind::NoRoom : Kind::Undecodable, what + ": " + ErrorText(error));
}

// Decoding, resampling, encoding and writing one song.
class Transcode {
public:
    Transcode(const std::string& source, const std::string& target, const ConversionSettings& settings, std::string tag,
              double gainDb)
        : input_(OpenInput(source)), settings_(settings), tag_(std::move(tag)) {
        const AVCodec* decoder = nullptr;
        audio_ = AudioStream(*input_, &decoder);
        decoder_ = OpenDecoder(*input_, audio_, *decoder);
        // The order of these calls matters: the encoder takes its channel count from the decoder,
        // and the limiter, output and resampler need the opened encoder. A gain of 0 means no
        // limiter, and then the encoder may use its own sample format.
        OpenEncoder(gainDb != 0);
        if (gainDb != 0) {
            limiter_.emplace(encoder_->ch_layout.nb_channels, kSampleRate,
                             static_cast<float>(std::pow(10.0, gainDb / 20)), kCeiling);
        }
        OpenOutput(target);
        OpenResampler();
    }

    void Run(const std::atomic<bool>& cancel) {
        WriteHeader();
        ReadPackets(*input_, audio_, cancel, [this](const AVPacket* packet) { Decode(packet); });
        // The decoder has been emptied by now. The resampler, the limiter and the encoder follow
        // in the order the samples pass through them; flushed in another order, the end of the
        // song would be lost or out of place.
        Resample(nullptr);
        if (limiter_) FlushLimiter();
        Encode(true);
        // Comes after all samples are decoded and before the file is finished, so a truncated song
        // throws and is not taken for a good conversion.
        CheckWhole();
        if (const int error = av_write_trailer(output_.get()); error < 0) FailWriting(error, "cannot be written");
        // Closing writes out the last buffered bytes and can still hit a full disk. It is done
        // here because the deleter could not report that.
        if (const int error = avio_closep(&output_->pb); error < 0) FailWriting(error, "cannot be written");
    }

private:
    // With a gain, the samples are floats for the limiter.
    void OpenEncoder(bool floats) {
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MP3);
        if (!encoder) throw ConversionFailed(Kind::Undecodable, "this program has no MP3 encoder");
        encoder_.reset(avcodec_alloc_context3(encoder));
        // Mono stays mono; a song with more channels, six for example, is mixed to two by the
        // resampler.
        av_channel_layout_default(&encoder_->ch_layout, decoder_->ch_layout.nb_channels == 1 ? 1 : 2);
        encoder_->sample_rate = kSampleRate;
        // The limiter works on one float array per channel, so a gain forces planar floats. The
        // casts to float** further down rely on this.
        encoder_->sample_fmt = encoder->sample_fmts && !floats ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        encoder_->bit_rate = std::int64_t{settings_.bitrateKbps} * 1000;
        encoder_->time_base = AVRational{1, kSampleRate};
        if (const int error = avcodec_open2(encoder_.get(), encoder, nullptr); error < 0) {
            throw ConversionFailed(Kind::Undecodable, "the MP3 encoder refuses its settings: " + ErrorText(error));
        }
        // The frame size is known only once the encoder is open. The FIFO starts with room for one
        // frame and grows by itself when more is written.
        fifo_.reset(av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, encoder_->frame_size));
    }

    void OpenOutput(const std::string& target) {
        AVFormatContext* raw = nullptr;
        avformat_alloc_output_context2(&raw, nullptr, "mp3", nullptr);
        if (!raw) throw ConversionFailed(Kind::Undecodable, "no MP3 muxer");
        output_.reset(raw);
        AVStream* stream = avformat_new_stream(output_.get(), nullptr);
        avcodec_parameters_from_context(stream->codecpar, encoder_.get());
        stream->time_base = encoder_->time_base;
        if (const int error = avio_open(&output_->pb, target.c_str(), AVIO_FLAG_WRITE); error < 0) {
            FailWriting(error, "the converted file cannot be made");
        }
    }

    // TagLib's ID3v2.3 tag goes first, where FFmpeg's own would; the muxer's
    // Xing header, written after it, is found by its offset in the file.
    void WriteHeader() {
        if (!tag_.empty())
            avio_write(output_->pb, reinterpret_cast<const unsigned char*>(tag_.data()), static_cast<int>(tag_.size()));
        AVDictionary* options = nullptr;
        // Keeps the muxer from writing an ID3v2 tag of its own behind the one just written.
        av_dict_set(&options, "id3v2_version", "0", 0);
        const int error = avformat_write_header(output_.get(), &options);
        av_dict_free(&options);
        if (error < 0) FailWriting(error, "the converted file cannot be written");
    }

    void OpenResampler() {
        SwrContext* raw = nullptr;
        if (swr_alloc_set_opts2(&raw, &encoder_->ch_layout, encoder_->sample_fmt, kSampleRate, &decoder_->ch_layout,
                                decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr) < 0 ||
            swr_init(raw) < 0) {
            // The context has no owner yet at this point, so it is freed by hand before the throw.
            swr_free(&raw);
            throw ConversionFailed(Kind::Undecodable, "its samples cannot be resampled");
        }
        resampler_.reset(raw);
    }

    // Feeds one packet and takes out each frame it yields, so the decoder is ready for the next
    // packet. A null packet starts the emptying of the decoder's last frames.
    void Decode(const AVPacket* packet) {
        if (const int error = avcodec_send_packet(decoder_.get(), packet); error < 0 && error != AVERROR_EOF) {
            FailReading(error, "corrupt at " + std::to_string(static_cast<int>(Seconds())) + " s");
        }
        Frame frame(av_frame_alloc());
        while (true) {
            const int error = avcodec_receive_frame(decoder_.get(), frame.get());
            if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
            if (error < 0) FailReading(error, "corrupt at " + std::to_string(static_cast<int>(Seconds())) + " s");
            // Counted at the source's rate, before resampling, as Seconds divides by that rate.
            decodedSamples_ += frame->nb_samples;
            Resample(frame.get());
            Encode(false);
        }
    }

    void Resample(const AVFrame* frame) {
        const int inSamples = frame ? frame->nb_samples : 0;
        // An upper bound that includes samples held from earlier calls; the count really made
        // comes from swr_convert. A frame of 1152 samples at 48000 Hz makes about 1058 at 44100.
        // With a null frame this is what is still held, and 0 or less means there is nothing to
        // do.
        const int room = swr_get_out_samples(resampler_.get(), inSamples);
        if (room <= 0) return;
        Frame converted(av_frame_alloc());
        converted->format = encoder_->sample_fmt;
        converted->nb_samples = room;
        av_channel_layout_copy(&converted->ch_layout, &encoder_->ch_layout);
        if (av_frame_get_buffer(converted.get(), 0) < 0) throw std::bad_alloc();
        const int made =
            swr_convert(resampler_.get(), converted->data, room,
                        frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, inSamples);
        if (made < 0) throw ConversionFailed(Kind::Undecodable, "its samples cannot be resampled");
        // The limiter works in the same buffer and keeps its look-ahead back, so fewer samples may
        // be ready than were made. Only the ready ones go to the FIFO.
        const int ready = limiter_ ? limiter_->Process(reinterpret_cast<float**>(converted->data), made) : made;
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(converted->data), ready);
    }

    // Fetches the samples the limiter still holds, no more than its look-ahead, which sizes the
    // buffer. It must follow the resampler's last samples.
    void FlushLimiter() {
        Frame held(av_frame_alloc());
        held->format = encoder_->sample_fmt;
        held->nb_samples = PeakLimiter::kLookAhead;
        av_channel_layout_copy(&held->ch_layout, &encoder_->ch_layout);
        if (av_frame_get_buffer(held.get(), 0) < 0) throw std::bad_alloc();
        const int ready = limiter_->Flush(reinterpret_cast<float**>(held->data));
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(held->data), ready);
    }

    // Encodes whole frames from the FIFO; at the end the short last one and the encoder's delay too.
    void Encode(bool last) {
        const int frameSize = encoder_->frame_size;
        // With a frame size of 1152 and 3000 samples waiting, two frames go out and 696 samples
        // stay for the next call; on the last call they go out as a short frame. The timestamps of
        // the three are 0, 1152 and 2304.
        while (av_audio_fifo_size(fifo_.get()) >= frameSize || (last && av_audio_fifo_size(fifo_.get()) > 0)) {
            Frame frame(av_frame_alloc());
            frame->nb_samples = std::min(frameSize, av_audio_fifo_size(fifo_.get()));
            frame->format = encoder_->sample_fmt;
            frame->sample_rate = kSampleRate;
            av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout);
            if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
            av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->data), frame->nb_samples);
            frame->pts = encodedSamples_;
            encodedSamples_ += frame->nb_samples;
            SendToEncoder(frame.get());
        }
        if (last) SendToEncoder(nullptr);
    }

    void SendToEncoder(const AVFrame* frame) {
        if (const int error = avcodec_send_frame(encoder_.get(), frame); error < 0) {
            throw ConversionFailed(Kind::Undecodable, "cannot be encoded: " + ErrorText(error));
        }
        Packet packet(av_packet_alloc());
        while (true) {
            const int error = avcodec_receive_packet(encoder_.get(), packet.get());
            if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
            if (error < 0) throw ConversionFailed(Kind::Undecodable, "cannot be encoded: " + ErrorText(error));
            packet->stream_index = 0;
            // The muxer may choose another time base for its stream when the header is written, so
            // timestamps are converted from the encoder's.
            av_packet_rescale_ts(packet.get(), encoder_->time_base, output_->streams[0]->time_base);
            Write(packet.get());
        }
    }

    void Write(AVPacket* packet) {
        // This call takes over the packet's data and leaves the packet blank, so the loop above
        // can fill the same one again.
        if (const int error = av_interleaved_write_frame(output_.get(), packet); error < 0) {
            FailWriting(error, "the converted file cannot be written");
        }
    }

    double Seconds() const {
        return decoder_->sample_rate > 0 ? static_cast<double>(decodedSamples_) / decoder_->sample_rate : 0;
    }

    void CheckWhole() const {
        const double stated = SecondsOf(*input_, *input_->streams[audio_]);
        // A song stated as 200 s fails when less than 198 s were decoded. A stated length of 0
        // gives nothing to compare with, so the check is passed over.
        if (stated > 0 && Seconds() < stated * kWholeShare) {
            throw ConversionFailed(Kind::Undecodable, "truncated: it ends at " +
                                                          std::to_string(static_cast<int>(Seconds())) + " s of " +
                                                          std::to_string(static_cast<int>(stated)) + " s");
        }
    }

    Input input_;
    ConversionSettings settings_;
    std::string tag_;
    int audio_ = -1;
    Codec decoder_;
    Codec encoder_;
    Output output_;
    std::unique_ptr<SwrContext, ResamplerCloser> resampler_;
    std::unique_ptr<AVAudioFifo, FifoCloser> fifo_;
    std::optional<PeakLimiter> limiter_;
    std::int64_t decodedSamples_ = 0;
    std::int64_t encodedSamples_ = 0;
};

}  // namespace

AudioFacts ProbeAudio(const std::string& hostPath) {
    av_log_set_level(AV_LOG_QUIET);
    const Input input = OpenInput(hostPath);
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0) throw ConversionFailed(Kind::Undecodable, "holds no audio");
    const AVStream& stream = *input->streams[index];
    return {avcodec_get_name(stream.codecpar->codec_id), SecondsOf(*input, stream)};
}

TrackTag ReadTrackTag(const std::string& hostPath) {
    av_log_set_level(AV_LOG_QUIET);
    // The header holds the tags; measuring the streams would read much of a song for nothing.
    const Input input = OpenHeader(hostPath);
    const auto number = [&](const char* key) {
        const AVDictionaryEntry* entry = av_dict_get(input->metadata, key, nullptr, 0);
        // Ogg and FLAC keep their comments on the stream.
        for (unsigned i = 0; !entry && i < input->nb_streams; ++i) {
            entry = av_dict_get(input->streams[i]->metadata, key, nullptr, 0);
        }
        // Reading stops at the first character that is no digit, so "3/12" gives 3. A missing
        // entry, a text without a number and a negative number give 0.
        return entry ? std::max(std::atoi(entry->value), 0) : 0;
    };
    return {number("disc"), number("track")};
}

void TranscodeToMp3(const std::string& hostSource, const std::string& hostTarget, const ConversionSettings& settings,
                    double gainDb, const std::atomic<bool>& cancel, const std::optional<GainTags>& gainTags) {
    av_log_set_level(AV_LOG_QUIET);
    CoverFit fit;
    if (settings.keepArt) fit = [&settings](std::string_view picture) { return FitCoverArt(picture, settings.art); };
    // A song without readable tags is converted with an empty set. The tags are read and rendered
    // before the target is opened, so a failure there leaves no file begun.
    const SongTags tags = ReadSongTags(hostSource, fit).value_or(SongTags{});
    // The temporary is gone when this statement ends, even by an exception, so both files are
    // closed before the caller removes or keeps the target.
    Transcode(hostSource, hostTarget, settings, RenderId3v23(tags, gainTags), gainDb).Run(cancel);
}

}  // namespace velbrook
