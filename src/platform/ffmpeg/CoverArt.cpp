/*
 * Turns a song's picture into a JPEG within a side and size limit, passing through untouched one
 * that already fits. FitCoverArt reads the header first and decodes only a picture that needs
 * work; it then scales the decoded frame and searches for the best quality that fits, going to a
 * smaller side when none does. Each smaller try scales from the decoded original, so losses do not
 * add up. An empty string means no picture could be made.
 */
#include "platform/ffmpeg/CoverArt.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "platform/ffmpeg/FfmpegHandles.h"
#include "platform/taglib/PictureHeader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace velbrook {

namespace {

struct ScalerCloser {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// JPEG's quantiser scale: 2 is near lossless, 31 the coarsest.
constexpr int kBestQuality = 2;
constexpr int kWorstQuality = 31;
constexpr double kShrinkStep = 0.75;
// As the card check counts them.
constexpr std::int64_t kBytesInKB = 1000;

// A progressive JPEG is refused whatever its size, so that it is encoded anew. A width of zero
// fails too, as the header then gave no usable dimensions.
bool AlreadyFits(const PictureFacts& facts, const ArtLimits& limits) {
    return facts.kind == PictureFacts::Kind::Jpeg && !facts.progressive && facts.width > 0 &&
           std::max(facts.width, facts.height) <= limits.side && facts.bytes <= std::int64_t{limits.kb} * kBytesInKB;
}

// Gives the picture's first frame, or null when any step fails; kinds other than PNG go to the
// JPEG decoder.
Frame Decode(std::string_view picture, PictureFacts::Kind kind) {
    const AVCodec* decoder =
        avcodec_find_decoder(kind == PictureFacts::Kind::Png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG);
    if (!decoder) return nullptr;
    Codec context(avcodec_alloc_context3(decoder));
    if (!context || avcodec_open2(context.get(), decoder, nullptr) < 0) return nullptr;
    Packet packet(av_packet_alloc());
    if (av_new_packet(packet.get(), static_cast<int>(picture.size())) < 0) return nullptr;
    std::copy(picture.begin(), picture.end(), reinterpret_cast<char*>(packet->data));
    Frame frame(av_frame_alloc());
    if (avcodec_send_packet(context.get(), packet.get()) < 0) return nullptr;
    // The null packet says no more input follows, so the decoder gives out a frame it may be
    // holding back.
    avcodec_send_packet(context.get(), nullptr);
    if (avcodec_receive_frame(context.get(), frame.get()) < 0) return nullptr;
    return frame;
}

// The picture at `width` × `height` in the full-range YUV that baseline JPEG holds.
Frame Scale(const AVFrame& from, int width, int height) {
    std::unique_ptr<SwsContext, ScalerCloser> scaler(
        sws_getContext(from.width, from.height, static_cast<AVPixelFormat>(from.format), width, height,
                       AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return nullptr;
    Frame to(av_frame_alloc());
    to->format = AV_PIX_FMT_YUVJ420P;
    to->width = width;
    to->height = height;
    if (av_frame_get_buffer(to.get(), 0) < 0) return nullptr;
    sws_scale(scaler.get(), from.data, from.linesize, 0, from.height, to->data, to->linesize);
    return to;
}

std::string Encode(AVFrame& frame, int quality) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!encoder) return {};
    // Made anew for each try, because an encoder that has been drained takes no further frame.
    Codec context(avcodec_alloc_context3(encoder));
    context->width = frame.width;
    context->height = frame.height;
    context->pix_fmt = AV_PIX_FMT_YUVJ420P;
    context->time_base = AVRational{1, 1};
    context->flags |= AV_CODEC_FLAG_QSCALE;
    // FFmpeg takes a fixed quantiser in lambda units, hence the factor; the frame carries the same
    // value below.
    context->global_quality = quality * FF_QP2LAMBDA;
    if (avcodec_open2(context.get(), encoder, nullptr) < 0) return {};
    frame.quality = context->global_quality;
    frame.pts = 0;
    Packet packet(av_packet_alloc());
    if (avcodec_send_frame(context.get(), &frame) < 0 || avcodec_send_frame(context.get(), nullptr) < 0 ||
        avcodec_receive_packet(context.get(), packet.get()) < 0) {
        return {};
    }
    return {reinterpret_cast<const char*>(packet->data), static_cast<std::size_t>(packet->size)};
}

// The best quality whose JPEG takes at most `room` bytes (any with no room
// given), found by halving the range of qualities; empty when none does.
std::string BestWithin(AVFrame& frame, std::int64_t room) {
    const auto fits = [room](const std::string& jpeg) {
        // An empty result is a failed encode and never fits, even with no limit on size.
        return !jpeg.empty() && (room <= 0 || static_cast<std::int64_t>(jpeg.size()) <= room);
    };
    std::string best = Encode(frame, kBestQuality);
    if (fits(best)) return best;
    // The near-lossless try was too large and must not be returned if the search finds nothing.
    best.clear();
    int low = kBestQuality + 1;
    int high = kWorstQuality;
    // Relies on a higher number giving a smaller file. From 3 to 31 the first try is 17: if it
    // fits, 9 is next, in search of better quality; if not, 24.
    while (low <= high) {
        const int quality = (low + high) / 2;
        std::string jpeg = Encode(frame, quality);
        if (fits(jpeg)) {
            best = std::move(jpeg);
            high = quality - 1;
        } else {
            low = quality + 1;
        }
    }
    return best;
}

}  // namespace

bool CoverArtFits(std::string_view picture, const ArtLimits& limits) {
    return AlreadyFits(PictureHeader(std::as_bytes(std::span(picture.data(), picture.size()))), limits);
}

std::string FitCoverArt(std::string_view picture, const ArtLimits& limits) {
    if (limits.side <= 0 || picture.empty()) return {};
    const PictureFacts facts = PictureHeader(std::as_bytes(std::span(picture.data(), picture.size())));
    if (AlreadyFits(facts, limits)) return std::string(picture);
    if (facts.kind == PictureFacts::Kind::Other) return {};
    // This level holds for the whole process, not just for this call.
    av_log_set_level(AV_LOG_QUIET);
    const Frame decoded = Decode(picture, facts.kind);
    if (!decoded) return {};
    const std::int64_t room = std::int64_t{limits.kb} * kBytesInKB;
    // Starts from the picture's own longer side when that is below the limit, so nothing is
    // enlarged.
    double side = std::min<double>(limits.side, std::max(decoded->width, decoded->height));
    while (side >= 1) {
        const double scale = side / std::max(decoded->width, decoded->height);
        // A picture of 1000 × 600 with a limit of 300 is tried at 300 × 180, then 225 × 135. The
        // floor of 1 keeps a very narrow picture from rounding to no width or height.
        const Frame scaled = Scale(*decoded, std::max(1, static_cast<int>(std::lround(decoded->width * scale))),
                                   std::max(1, static_cast<int>(std::lround(decoded->height * scale))));
        if (!scaled) return {};
        if (std::string jpeg = BestWithin(*scaled, room); !jpeg.empty()) return jpeg;
        // Rounding down makes the side shrink every time: 1 becomes 0, which ends the loop.
        side = std::floor(side * kShrinkStep);
    }
    return {};
}

}  // namespace velbrook
