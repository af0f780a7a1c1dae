// The Smacker decoder behind the library calls, over FFmpeg's Smacker demuxer, its picture
// decoder and the sound decoders it names for the tracks (the Smacker sound decoder for packed
// tracks, plain samples otherwise): frames come out as palette indices with their palette, and
// each frame's sound as 16-bit samples.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/movie_file_check.h"
#include "platform/smacker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace plat {
namespace {

int16_t FromFloat(float v) {
    const float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lrintf(scaled));
}

// One sample of channel c at position i of a decoded sound frame, as 16 bits.
int16_t SampleAt(const AVFrame& f, int format, int channels, int i, int c) {
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(format)) != 0;
    const uint8_t* base = planar ? f.extended_data[c] : f.extended_data[0];
    const int at = planar ? i : i * channels + c;
    switch (format) {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_U8P:
            return static_cast<int16_t>((base[at] - 128) << 8);
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P:
            return reinterpret_cast<const int16_t*>(base)[at];
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P:
            return static_cast<int16_t>(reinterpret_cast<const int32_t*>(base)[at] >> 16);
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP:
            return FromFloat(reinterpret_cast<const float*>(base)[at]);
        case AV_SAMPLE_FMT_DBL:
        case AV_SAMPLE_FMT_DBLP:
            return FromFloat(static_cast<float>(reinterpret_cast<const double*>(base)[at]));
        default:
            return 0;
    }
}

// Bit 0 of the header's flags word (bytes 20-23, little-endian) marks a ring frame.
bool HasRingFrame(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t header[24] = {};
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    return read && (header[20] & 1) != 0;
}

bool KnownSampleFormat(int format) {
    switch (format) {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_U8P:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P:
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P:
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_DBL:
        case AV_SAMPLE_FMT_DBLP:
            return true;
        default:
            return false;
    }
}

constexpr size_t kMostSecondsAFrame = 4;

class FfmpegSmackerDecoder final : public SmackerDecoder {
public:
    ~FfmpegSmackerDecoder() override { CloseFile(); }

    bool Open(const std::string& path) {
        // The header's counts are held against the file's length before the demuxer indexes
        // every frame they claim.
        if (CheckMovieFile(path, {MovieContainer::Smacker}) != MovieContainer::Smacker)
            return false;
        path_ = path;
        if (!OpenFile()) return false;
        const AVStream* s = format_->streams[stream_];
        width_ = static_cast<uint32_t>(std::max(video_->width, 0));
        height_ = static_cast<uint32_t>(std::max(video_->height, 0));
        // The demuxer gives the frame count as the stream's duration in frames.
        frames_ = s->duration > 0 && s->duration != AV_NOPTS_VALUE
                      ? static_cast<uint32_t>(std::min<int64_t>(s->duration, 0xFFFFFF))
                      : 0;
        // The demuxer counts the ring frame (header flag bit 0), which closes a loop back to the
        // first frame; a movie played once never shows it.
        if (frames_ > 0 && HasRingFrame(path)) --frames_;
        // One time-base step per frame; the format counts frame times in hundredths of a
        // millisecond, so that is exact. A header time of 0, the format's default of ten frames
        // a second, leaves the demuxer's own tiny step: anything under a millisecond is taken
        // for it.
        const AVRational step = s->time_base;
        const int64_t hundredths =
            step.num > 0 && step.den > 0 ? av_rescale(100000, step.num, step.den) : 0;
        frameTime_ = hundredths >= 100 && hundredths <= 100000000
                         ? static_cast<uint32_t>(hundredths)
                         : 10000;
        msPerFrame_ = (frameTime_ + 50) / 100;
        return width_ > 0 && height_ > 0 &&
               format_->streams[stream_]->codecpar->codec_id == AV_CODEC_ID_SMACKVIDEO;
    }

    uint32_t Width() const override { return width_; }
    uint32_t Height() const override { return height_; }
    uint32_t Frames() const override { return frames_; }
    uint32_t MsPerFrame() const override { return msPerFrame_; }
    uint32_t FrameTime() const override { return frameTime_; }
    std::vector<SmackerSoundTrack> SoundTracks() const override {
        std::vector<SmackerSoundTrack> tracks;
        for (const Track& t : tracks_)
            tracks.push_back({t.rate, t.channels});
        return tracks;
    }

    bool Decode(uint32_t n, SmackerFrame& out) override {
        if (n >= frames_ || video_ == nullptr) return false;
        if (n < next_ && !Rewind()) return false;
        while (next_ <= n) {
            if (!DecodeNext()) return false;
            ++next_;
        }
        out.indices = last_.indices;
        std::memcpy(out.palette, last_.palette, sizeof out.palette);
        for (int t = 0; t < kSmackMaxTracks; ++t)
            out.sound[t] = last_.sound[t];
        return true;
    }

private:
    struct Track {
        int stream = -1;
        AVCodecContext* codec = nullptr;
        uint32_t rate = 0;
        uint32_t channels = 0;
    };

    bool OpenFile() {
        next_ = 0;
        // The Smacker demuxer alone: no probe of other formats.
        const AVInputFormat* demuxer =
            av_find_input_format(MovieDemuxerName(MovieContainer::Smacker));
        if (demuxer == nullptr) return false;
        if (avformat_open_input(&format_, path_.c_str(), demuxer, nullptr) < 0) return false;
        if (avformat_find_stream_info(format_, nullptr) < 0) return false;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0) return false;
        return OpenDecoders();
    }

    // Back to the first frame for a backward jump: the demuxer seeks to the start of the frames
    // and the decoders begin afresh, without reading the file's tables again.
    bool Rewind() {
        if (av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
        CloseDecoders();
        next_ = 0;
        return OpenDecoders();
    }

    bool OpenDecoders() {
        const AVCodec* codec = avcodec_find_decoder(format_->streams[stream_]->codecpar->codec_id);
        if (codec == nullptr) return false;
        video_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        sound_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!video_ || !frame_ || !sound_ || !packet_) return false;
        if (avcodec_parameters_to_context(video_, format_->streams[stream_]->codecpar) < 0)
            return false;
        if (avcodec_open2(video_, codec, nullptr) < 0) return false;
        OpenTracks();
        return true;
    }

    // The sound streams, in order; one whose decoder will not open is left out (the movie
    // plays without it).
    void OpenTracks() {
        tracks_.clear();
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVCodecParameters* par = format_->streams[i]->codecpar;
            if (par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
            if (tracks_.size() >= static_cast<size_t>(kSmackMaxTracks)) break;
            Track t;
            t.stream = static_cast<int>(i);
            const AVCodec* codec = avcodec_find_decoder(par->codec_id);
            const int channels = par->ch_layout.nb_channels;
            if (codec == nullptr || channels < 1 || channels > 2 || par->sample_rate < 1000 ||
                par->sample_rate > 192000) {
                OutputDebugString("Smacker: a sound track that cannot be decoded is left out\n");
                continue;
            }
            t.codec = avcodec_alloc_context3(codec);
            if (t.codec == nullptr || avcodec_parameters_to_context(t.codec, par) < 0 ||
                avcodec_open2(t.codec, codec, nullptr) < 0) {
                avcodec_free_context(&t.codec);
                OutputDebugString("Smacker: a sound track that cannot be decoded is left out\n");
                continue;
            }
            t.rate = static_cast<uint32_t>(par->sample_rate);
            t.channels = static_cast<uint32_t>(channels);
            tracks_.push_back(t);
        }
    }

    void CloseDecoders() {
        for (Track& t : tracks_)
            avcodec_free_context(&t.codec);
        tracks_.clear();
        av_frame_free(&frame_);
        av_frame_free(&sound_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
    }

    void CloseFile() {
        CloseDecoders();
        avformat_close_input(&format_);
    }

    // The next picture in decoding order into last_, with the sound read on the way to it: the
    // demuxer gives a frame's sound chunks before its picture.
    bool DecodeNext() {
        for (std::vector<int16_t>& s : last_.sound)
            s.clear();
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
                DecodeSound();
                av_packet_unref(packet_);
            }
        }
    }

    // A sound packet into its track's samples of this frame; damaged sound is dropped.
    void DecodeSound() {
        for (size_t k = 0; k < tracks_.size(); ++k) {
            Track& t = tracks_[k];
            if (t.stream != packet_->stream_index) continue;
            if (avcodec_send_packet(t.codec, packet_) < 0) {
                OutputDebugString("Smacker: a damaged sound chunk is skipped\n");
                return;
            }
            std::vector<int16_t>& out = last_.sound[k];
            while (avcodec_receive_frame(t.codec, sound_) == 0) {
                const int format = sound_->format;
                const int channels = sound_->ch_layout.nb_channels;
                if (KnownSampleFormat(format) && channels == static_cast<int>(t.channels)) {
                    // Bounded: a frame carries at most a few seconds of sound.
                    const size_t room =
                        static_cast<size_t>(t.rate) * kMostSecondsAFrame * t.channels;
                    const size_t add = static_cast<size_t>(sound_->nb_samples) * t.channels;
                    if (out.size() + add <= room) {
                        for (int i = 0; i < sound_->nb_samples; ++i)
                            for (int c = 0; c < channels; ++c)
                                out.push_back(SampleAt(*sound_, format, channels, i, c));
                    }
                }
                av_frame_unref(sound_);
            }
            return;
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
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    std::vector<Track> tracks_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t frames_ = 0;
    uint32_t msPerFrame_ = 100;
    uint32_t frameTime_ = 10000;
    uint32_t next_ = 0;  // the frame the next decode gives
    SmackerFrame last_;
};

}  // namespace

std::unique_ptr<SmackerDecoder> OpenSmackerDecoder(const std::string& hostPath) {
    // Damaged movies fail by result; the library's own complaints are not wanted on the console.
    av_log_set_level(AV_LOG_QUIET);
    auto decoder = std::make_unique<FfmpegSmackerDecoder>();
    if (!decoder->Open(hostPath)) return nullptr;
    return decoder;
}

}  // namespace plat
