/*
 * Decodes a song with FFmpeg into a libebur128 meter and reads off its length, integrated loudness
 * and true peak. MeasureLoudness builds a Measure, whose constructor opens the input and decoder
 * first, because the resampler and the meter take their channels and rate from the decoder. Run
 * then passes packets through Decode to Add, which feeds the meter and counts samples. The results
 * are asked for only after the last packet, since they cover the whole song.
 */
#include "platform/ffmpeg/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/ffmpeg/FfmpegHandles.h"
#include "platform/ffmpeg/FfmpegInput.h"

extern "C" {
#include <ebur128.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace velbrook {

namespace {

using Kind = ConversionFailed::Kind;

// The library's destroy call wants the address of the pointer so it can null it; the address of
// this by-value copy serves.
struct MeterCloser {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
struct ResamplerCloser {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// Decoding a song into the meter, as interleaved floats at its own rate.
class Measure {
public:
    explicit Measure(const std::string& path) : input_(OpenInput(path)) {
        const AVCodec* decoder = nullptr;
        audio_ = AudioStream(*input_, &decoder);
        decoder_ = OpenDecoder(*input_, audio_, *decoder);
        // Mono stays one channel, stereo stays two and 5.1 is mixed down to two.
        channels_ = std::min(decoder_->ch_layout.nb_channels, 2);
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, channels_);
        SwrContext* raw = nullptr;
        // Both sides have the same rate, so only sample format and channels change: a frame of
        // 1152 samples comes out as 1152, which is what Add sizes its buffer for.
        if (swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLT, decoder_->sample_rate, &decoder_->ch_layout,
                                decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr) < 0 ||
            swr_init(raw) < 0) {
            // No member owns raw yet, so it has to be freed before the throw.
            swr_free(&raw);
            throw ConversionFailed(Kind::Undecodable, "its samples cannot be mixed for measuring");
        }
        resampler_.reset(raw);
        // The two queries in Run, global loudness and true peak, each need their mode asked for
        // here.
        meter_.reset(ebur128_init(static_cast<unsigned>(channels_), static_cast<unsigned long>(decoder_->sample_rate),
                                  EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
        if (!meter_) throw ConversionFailed(Kind::Undecodable, "its sample rate cannot be measured");
    }

    Loudness Run(const std::atomic<bool>& cancel) {
        ReadPackets(*input_, audio_, cancel, [this](const AVPacket* packet) { Decode(packet); });
        Loudness loudness;
        // Length comes from the samples decoded, not from the header: 441000 at 44100 Hz is 10
        // seconds.
        loudness.seconds = static_cast<double>(measured_) / decoder_->sample_rate;
        if (ebur128_loudness_global(meter_.get(), &loudness.lufs) != EBUR128_SUCCESS) {
            throw ConversionFailed(Kind::Undecodable, "its loudness cannot be measured");
        }
        double peak = 0;
        for (int c = 0; c < channels_; ++c) {
            double channelPeak = 0;
            ebur128_true_peak(meter_.get(), static_cast<unsigned>(c), &channelPeak);
            peak = std::max(peak, channelPeak);
        }
        // A peak of 0.5 gives about -6 dB and 1.0 gives 0 dB; silence has no logarithm, so it is
        // set to -inf.
        loudness.truePeakDb = peak > 0 ? 20 * std::log10(peak) : -std::numeric_limits<double>::infinity();
        return loudness;
    }

private:
    void Decode(const AVPacket* packet) {
        if (const int error = avcodec_send_packet(decoder_.get(), packet); error < 0 && error != AVERROR_EOF) {
            FailReading(error, "corrupt");
        }
        Frame frame(av_frame_alloc());
        // One packet may yield no frame or several. Draining until EAGAIN leaves the decoder ready
        // to accept the next packet.
        while (true) {
            const int error = avcodec_receive_frame(decoder_.get(), frame.get());
            if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
            if (error < 0) FailReading(error, "corrupt");
            Add(frame.get());
        }
    }

    void Add(const AVFrame* frame) {
        samples_.resize(static_cast<std::size_t>(frame->nb_samples) * static_cast<std::size_t>(channels_));
        auto* out = reinterpret_cast<std::uint8_t*>(samples_.data());
        const int made = swr_convert(resampler_.get(), &out, frame->nb_samples,
                                     const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        if (made < 0) throw ConversionFailed(Kind::Undecodable, "its samples cannot be mixed for measuring");
        ebur128_add_frames_float(meter_.get(), samples_.data(), static_cast<std::size_t>(made));
        measured_ += made;
    }

    Input input_;
    int audio_ = -1;
    Codec decoder_;
    int channels_ = 2;
    std::unique_ptr<SwrContext, ResamplerCloser> resampler_;
    std::unique_ptr<ebur128_state, MeterCloser> meter_;
    std::vector<float> samples_;
    std::int64_t measured_ = 0;
};

}  // namespace

Loudness MeasureLoudness(const std::string& hostPath, const std::atomic<bool>& cancel) {
    // This level holds for FFmpeg in the whole process, not just for this song.
    av_log_set_level(AV_LOG_QUIET);
    return Measure(hostPath).Run(cancel);
}

}  // namespace velbrook
