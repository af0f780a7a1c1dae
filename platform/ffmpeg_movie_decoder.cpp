/*
 * Decodes a movie file through FFmpeg for the MovieDecoder interface. OpenMovieDecoder checks the
 * file and calls Open, which opens the best video and sound streams and fills the info. AdvanceTo
 * then reads packets until the picture due at a given time has been converted to RGB565, while
 * sound packets are decoded at once into interleaved 16-bit stereo at 22050 Hz, held until
 * TakeSound. Seek moves the demuxer and resets the decoders and all lookahead state. At most one
 * decoded picture is held ahead, in pending_.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plat {
namespace {

// Every sound frame is resampled to this rate as stereo, so kMaxHeldSound is 22050 * 2 * 10 =
// 441000 values, ten seconds.
constexpr int kSoundRate = 22050;
// Sound nobody takes is dropped beyond this many samples (both channels).
constexpr size_t kMaxHeldSound = kSoundRate * 2 * 10;
// The scaler's rows: aligned for its vector code, with spare bytes after the last.
constexpr size_t kScaledAlign = 64;
constexpr size_t kScaledSpare = 256;

class FfmpegMovieDecoder final : public MovieDecoder {
public:
    // Also runs after Open fails partway; the FFmpeg free calls used here accept null pointers and
    // set their arguments to null.
    ~FfmpegMovieDecoder() override {
        sws_freeContext(scaler_);
        swr_free(&resampler_);
        av_channel_layout_uninit(&resamplerLayout_);
        av_frame_free(&frame_);
        av_frame_free(&pending_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        avformat_close_input(&format_);
    }

    // A stream whose decoder will not open is dropped; Open fails only when neither stream remains
    // or an allocation fails, leaving cleanup to the destructor.
    bool Open(const std::string& path, MovieContainer container) {
        const AVInputFormat* demuxer = av_find_input_format(MovieDemuxerName(container));
        if (demuxer == nullptr) return false;
        if (avformat_open_input(&format_, path.c_str(), demuxer, nullptr) < 0) return false;
        if (avformat_find_stream_info(format_, nullptr) < 0) return false;
        videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (videoStream_ >= 0 && !OpenCodec(videoStream_, &video_)) videoStream_ = -1;
        if (audioStream_ >= 0 && !OpenCodec(audioStream_, &audio_)) audioStream_ = -1;
        if (videoStream_ < 0 && audioStream_ < 0) return false;
        frame_ = av_frame_alloc();
        pending_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !pending_ || !packet_) return false;

        // The container's duration is in AV_TIME_BASE units (microseconds), so 90,500,000 gives
        // lengthMs 90500; the stream's duration, rescaled, is the fallback.
        int64_t duration = format_->duration;
        if (duration == AV_NOPTS_VALUE || duration <= 0) {
            const AVStream* s = format_->streams[videoStream_ >= 0 ? videoStream_ : audioStream_];
            if (s->duration != AV_NOPTS_VALUE)
                duration = av_rescale_q(s->duration, s->time_base, AV_TIME_BASE_Q);
        }
        info_.lengthMs = duration > 0 ? static_cast<uint32_t>(duration / 1000) : 0;
        if (videoStream_ >= 0) {
            const AVStream* s = format_->streams[videoStream_];
            AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
            // Without a usable average or real frame rate, 25 frames a second is assumed.
            info_.framesPerSecond = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
            info_.width = video_->width;
            info_.height = video_->height;
            // Without a frame count in the stream it is estimated: 90500 ms at 25 fps is 2262.5,
            // rounded to 2263.
            info_.frames = s->nb_frames > 0 ? static_cast<int32_t>(s->nb_frames)
                                            : static_cast<int32_t>(std::lround(
                                                  info_.lengthMs * info_.framesPerSecond / 1000.0));
        }
        if (audioStream_ >= 0) {
            info_.hasSound = true;
            // Set up from the stream header; Resample makes it again if a frame's sound differs.
            SetUpResampler(audio_->ch_layout, audio_->sample_fmt, audio_->sample_rate);
        }
        return true;
    }

    const MovieFileInfo& Info() const override { return info_; }
    const std::vector<uint16_t>& Picture() const override { return picture_; }

    void TakeSound(std::vector<int16_t>& out) override {
        out.insert(out.end(), sound_.begin(), sound_.end());
        sound_.clear();
    }

    // The target is in AV_TIME_BASE microseconds for stream -1; the backward flag lands at or
    // before it. picture_ keeps the last converted picture until AdvanceTo converts a new one.
    void Seek(uint32_t ms) override {
        const int64_t target = static_cast<int64_t>(ms) * 1000;
        av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD);
        if (video_) avcodec_flush_buffers(video_);
        if (audio_) avcodec_flush_buffers(audio_);
        av_frame_unref(pending_);
        havePending_ = false;
        ended_ = false;
        flushed_ = false;
        soundMs_ = 0;
        sound_.clear();
    }

    // Returns true when picture_ changed. Every picture due by 'ms' is converted in turn, so only
    // the last of them stays. Without video, packets are read until the decoded sound reaches
    // 'ms'. The guard caps the loop at 100000 rounds.
    bool AdvanceTo(uint32_t ms) override {
        bool changed = false;
        // Invariant: a pending picture is the next one due; pictures up to 'ms' are taken.
        for (int guard = 0; guard < 100000; ++guard) {
            if (videoStream_ >= 0) {
                if (havePending_) {
                    if (pendingMs_ > ms) break;
                    Convert(pending_);
                    av_frame_unref(pending_);
                    havePending_ = false;
                    changed = true;
                    continue;
                }
                // Anything other than a frame or end of stream (the decoder wanting input) falls
                // through to read another packet.
                const int got = avcodec_receive_frame(video_, pending_);
                if (got == 0) {
                    pendingMs_ = FrameMs(pending_, videoStream_);
                    havePending_ = true;
                    continue;
                }
                if (got == AVERROR_EOF) break;
            } else if (soundMs_ >= ms) {
                break;
            }
            // At the end of the file the video decoder is sent one null packet so it gives up the
            // frames it still holds; they are received on the next rounds until it reports end of
            // stream.
            if (ended_) {
                if (videoStream_ < 0) break;
                if (!flushed_) {
                    avcodec_send_packet(video_, nullptr);
                    flushed_ = true;
                    continue;
                }
                break;
            }
            ReadPacket();
        }
        return changed;
    }

private:
    // On failure the context is freed and left null, and the caller marks the stream as absent.
    bool OpenCodec(int stream, AVCodecContext** context) {
        const AVCodecParameters* parameters = format_->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) return false;
        *context = avcodec_alloc_context3(codec);
        if (!*context) return false;
        if (avcodec_parameters_to_context(*context, parameters) < 0 ||
            avcodec_open2(*context, codec, nullptr) < 0) {
            avcodec_free_context(context);
            return false;
        }
        return true;
    }

    // Timestamps are made relative to the stream's start and rescaled to milliseconds: pts 3003 in
    // a 1/30000 time base with start 0 gives 100. A missing or negative time gives 0.
    uint32_t FrameMs(const AVFrame* frame, int stream) const {
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = frame->pts;
        if (pts == AV_NOPTS_VALUE) return 0;
        const AVStream* s = format_->streams[stream];
        int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        const int64_t ms = av_rescale_q(pts - start, s->time_base, AVRational{1, 1000});
        return ms < 0 ? 0 : static_cast<uint32_t>(ms);
    }

    // Video packets are only sent here; their pictures are received in AdvanceTo. Sound packets
    // are drained and resampled right away, and soundMs_ becomes the end of the last sound frame:
    // 1024 samples at 44100 Hz starting at 1000 ms give 1023.
    void ReadPacket() {
        if (av_read_frame(format_, packet_) < 0) {
            ended_ = true;
            return;
        }
        if (packet_->stream_index == videoStream_) {
            avcodec_send_packet(video_, packet_);
        } else if (packet_->stream_index == audioStream_) {
            if (avcodec_send_packet(audio_, packet_) == 0) {
                while (avcodec_receive_frame(audio_, frame_) == 0) {
                    Resample(frame_);
                    soundMs_ = FrameMs(frame_, audioStream_) +
                               static_cast<uint32_t>(1000LL * frame_->nb_samples /
                                                     std::max(1, frame_->sample_rate));
                    av_frame_unref(frame_);
                }
            }
        }
        av_packet_unref(packet_);
    }

    // The resampler reads as many planes as the layout it was made for has, so it is made again
    // whenever a frame's sound differs from the stream's header (damaged or changing streams).
    void SetUpResampler(const AVChannelLayout& layout, int format, int rate) {
        // Format and rate are recorded before any step that can fail; on failure resampler_ stays
        // null and Resample drops the frames.
        swr_free(&resampler_);
        av_channel_layout_uninit(&resamplerLayout_);
        resamplerFormat_ = format;
        resamplerRate_ = rate;
        if (av_channel_layout_copy(&resamplerLayout_, &layout) < 0) return;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kSoundRate,
                                &resamplerLayout_, static_cast<AVSampleFormat>(format), rate, 0,
                                nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            swr_free(&resampler_);
        }
    }

    void Resample(const AVFrame* frame) {
        if (frame->nb_samples <= 0 || frame->extended_data == nullptr) return;
        if (frame->format != resamplerFormat_ || frame->sample_rate != resamplerRate_ ||
            av_channel_layout_compare(&frame->ch_layout, &resamplerLayout_) != 0) {
            SetUpResampler(frame->ch_layout, frame->format, frame->sample_rate);
        }
        if (!resampler_) return;
        // An upper bound of output samples per channel, including what the resampler has buffered;
        // two values each for stereo, and the vector is cut back to what was written.
        const int room = swr_get_out_samples(resampler_, frame->nb_samples);
        if (room <= 0) return;
        const size_t at = sound_.size();
        sound_.resize(at + static_cast<size_t>(room) * 2);
        uint8_t* out = reinterpret_cast<uint8_t*>(sound_.data() + at);
        const int got =
            swr_convert(resampler_, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                        frame->nb_samples);
        sound_.resize(at + static_cast<size_t>(std::max(0, got)) * 2);
        // The oldest samples are erased, keeping the newest 441000 values.
        if (sound_.size() > kMaxHeldSound)
            sound_.erase(sound_.begin(), sound_.begin() + (sound_.size() - kMaxHeldSound));
    }

    void Convert(const AVFrame* frame) {
        const int w = frame->width;
        const int h = frame->height;
        if (w <= 0 || h <= 0) return;
        scaler_ =
            sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                 AV_PIX_FMT_RGB565LE, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler_) return;
        // The scaler's vector code writes whole blocks of pixels, past the end of a row and of
        // the last one (a 1-pixel-wide picture overran its exact buffer), so it draws into rows
        // of an aligned pitch with room to spare, and the picture is copied out of them.
        const size_t rowBytes = static_cast<size_t>(w) * 2;
        // Rounded up to a multiple of 64: a width of 1 gives 2 bytes and a pitch of 64; a width of
        // 320 gives 640 exactly.
        const size_t pitch = (rowBytes + kScaledAlign - 1) / kScaledAlign * kScaledAlign;
        scaled_.assign(pitch * static_cast<size_t>(h) + kScaledSpare, 0);
        uint8_t* planes[4] = {scaled_.data(), nullptr, nullptr, nullptr};
        int pitches[4] = {static_cast<int>(pitch), 0, 0, 0};
        sws_scale(scaler_, frame->data, frame->linesize, 0, h, planes, pitches);
        // picture_ is packed, one 16-bit pixel each, w pixels a row.
        picture_.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(picture_.data() + static_cast<size_t>(y) * w,
                        scaled_.data() + pitch * static_cast<size_t>(y), rowBytes);
        // The info follows the last converted picture, whose size may differ from the header's.
        info_.width = w;
        info_.height = h;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    AVFrame* frame_ = nullptr;
    // The next decoded picture, not yet converted; valid only while havePending_ is set, with its
    // time in pendingMs_.
    AVFrame* pending_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVChannelLayout resamplerLayout_{};
    int resamplerFormat_ = -1;
    int resamplerRate_ = 0;
    bool havePending_ = false;
    uint32_t pendingMs_ = 0;
    // Set once reading a packet fails; flushed_ records that the video decoder was sent its null
    // packet.
    bool ended_ = false;
    bool flushed_ = false;
    // End time of the newest decoded sound; it paces AdvanceTo only for a movie without video.
    uint32_t soundMs_ = 0;
    MovieFileInfo info_;
    std::vector<uint16_t> picture_;
    // Scratch rows for the scaler at the aligned pitch, rebuilt for each picture.
    std::vector<uint8_t> scaled_;
    std::vector<int16_t> sound_;
};

}  // namespace

// Returns null when the file check rejects the file or Open fails. The log level is set
// process-wide, so other FFmpeg users are silenced too.
std::unique_ptr<MovieDecoder> OpenMovieDecoder(const std::string& hostPath,
                                               std::initializer_list<MovieContainer> accepted) {
    av_log_set_level(AV_LOG_QUIET);
    // The header is held against the file's length before the library reads it, and the
    // library is told the container rather than left to guess it.
    const MovieContainer container = CheckMovieFile(hostPath, accepted);
    if (container == MovieContainer::Unknown) return nullptr;
    auto decoder = std::make_unique<FfmpegMovieDecoder>();
    if (!decoder->Open(hostPath, container)) return nullptr;
    return decoder;
}

}  // namespace plat
