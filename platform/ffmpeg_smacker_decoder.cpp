// The Smacker decoder behind the library calls, over FFmpeg's Smacker demuxer and video
// decoder: frames come out as palette indices with their palette.
#include <algorithm>
#include <cstring>

#include "platform/smacker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace plat {
namespace {

class FfmpegSmackerDecoder final : public SmackerDecoder {
public:
    ~FfmpegSmackerDecoder() override { CloseFile(); }

    bool Open(const std::string& path) {
        path_ = path;
        if (!OpenFile()) return false;
        const AVStream* s = format_->streams[stream_];
        width_ = static_cast<uint32_t>(std::max(video_->width, 0));
        height_ = static_cast<uint32_t>(std::max(video_->height, 0));
        // The demuxer gives the frame count as the stream's duration in frames.
        frames_ = s->duration > 0 && s->duration != AV_NOPTS_VALUE
                      ? static_cast<uint32_t>(std::min<int64_t>(s->duration, 0xFFFFFF))
                      : 0;
        // One time-base step per frame.
        const AVRational step = s->time_base;
        msPerFrame_ = step.num > 0 && step.den > 0
                          ? static_cast<uint32_t>(1000.0 * step.num / step.den + 0.5)
                          : 100;
        return width_ > 0 && height_ > 0 &&
               format_->streams[stream_]->codecpar->codec_id == AV_CODEC_ID_SMACKVIDEO;
    }

    uint32_t Width() const override { return width_; }
    uint32_t Height() const override { return height_; }
    uint32_t Frames() const override { return frames_; }
    uint32_t MsPerFrame() const override { return msPerFrame_; }

    bool Decode(uint32_t n, SmackerFrame& out) override {
        if (n >= frames_) return false;
        if (n < next_) {
            // Backwards: the file is read again from its start.
            CloseFile();
            if (!OpenFile()) return false;
        }
        while (next_ <= n) {
            if (!DecodeNext()) return false;
            ++next_;
        }
        out = last_;
        return true;
    }

private:
    bool OpenFile() {
        next_ = 0;
        if (avformat_open_input(&format_, path_.c_str(), nullptr, nullptr) < 0) return false;
        if (avformat_find_stream_info(format_, nullptr) < 0) return false;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0) return false;
        const AVCodec* codec = avcodec_find_decoder(format_->streams[stream_]->codecpar->codec_id);
        if (codec == nullptr) return false;
        video_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!video_ || !frame_ || !packet_) return false;
        if (avcodec_parameters_to_context(video_, format_->streams[stream_]->codecpar) < 0)
            return false;
        return avcodec_open2(video_, codec, nullptr) >= 0;
    }

    void CloseFile() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avformat_close_input(&format_);
    }

    // The next picture in decoding order into last_.
    bool DecodeNext() {
        for (;;) {
            const int got = avcodec_receive_frame(video_, frame_);
            if (got == 0) {
                Keep();
                av_frame_unref(frame_);
                return true;
            }
            if (got != AVERROR(EAGAIN)) return false;
            if (av_read_frame(format_, packet_) < 0) {
                if (avcodec_send_packet(video_, nullptr) < 0) return false;
                continue;
            }
            if (packet_->stream_index == stream_) {
                const int sent = avcodec_send_packet(video_, packet_);
                av_packet_unref(packet_);
                if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
            } else {
                av_packet_unref(packet_);
            }
        }
    }

    void Keep() {
        if (frame_->format != AV_PIX_FMT_PAL8 || frame_->data[0] == nullptr ||
            frame_->data[1] == nullptr)
            return;
        const uint32_t w = std::min<uint32_t>(width_, static_cast<uint32_t>(frame_->width));
        const uint32_t h = std::min<uint32_t>(height_, static_cast<uint32_t>(frame_->height));
        last_.indices.assign(static_cast<size_t>(width_) * height_, 0);
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(last_.indices.data() + static_cast<size_t>(y) * width_,
                        frame_->data[0] + static_cast<ptrdiff_t>(y) * frame_->linesize[0], w);
        const auto* palette = reinterpret_cast<const uint32_t*>(frame_->data[1]);
        for (int i = 0; i < 256; ++i)
            last_.palette[i] = palette[i] & 0xFFFFFF;
    }

    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t frames_ = 0;
    uint32_t msPerFrame_ = 100;
    uint32_t next_ = 0;  // the frame the next decode gives
    SmackerFrame last_;
};

}  // namespace

std::unique_ptr<SmackerDecoder> OpenSmackerDecoder(const std::string& hostPath) {
    auto decoder = std::make_unique<FfmpegSmackerDecoder>();
    if (!decoder->Open(hostPath)) return nullptr;
    return decoder;
}

}  // namespace plat
