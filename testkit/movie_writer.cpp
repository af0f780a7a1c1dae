/*
 * Encodes a small test movie with FFmpeg: MPEG-1 video whose frames are each one flat colour from
 * TestMovieFrameColour, and optionally an MP2 440 Hz tone, muxed into the named container.
 * WriteTestMovie sets up the encoders, streams and file. Then, for each picture, it encodes it
 * along with every whole audio frame that the picture's time covers, each going through Drain to
 * the muxer. Last, it flushes both encoders, writes the trailer and frees everything whatever the
 * outcome. Without FFmpeg it only returns false.
 */
#include "testkit/movie_writer.h"

#ifdef WARDHALL_HAVE_FFMPEG
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}
#endif

namespace testkit {

uint16_t TestMovieFrameColour(int frame) {
    // Red steps up by 5 and blue down by 3, both modulo 32, so frame 2 gives red 10, blue 25,
    // value 22521, and frames n and n+32 share a colour.
    const int r = (frame * 5) % 32;
    const int b = (31 - (frame * 3) % 32);
    return static_cast<uint16_t>((r << 11) | (0x3F << 5) | b);
}

#ifdef WARDHALL_HAVE_FFMPEG
namespace {

// Sends one frame (null flushes) and writes every packet that comes out.
bool Drain(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    // Packets are pulled until the encoder wants more input (EAGAIN) or is fully flushed (EOF). A
    // failed write marks the result false but draining goes on, and the packet is freed on every
    // path.
    if (avcodec_send_frame(codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
        if (got < 0) {
            ok = false;
            break;
        }
        // The muxer may change the stream's time base in avformat_write_header, so packet times
        // are converted from the encoder's base to the stream's.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) ok = false;
    }
    av_packet_free(&packet);
    return ok;
}

}  // namespace

bool WriteTestMovie(const std::string& hostPath, const TestMovieOptions& options) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, options.container, hostPath.c_str()) < 0)
        return false;
    bool ok = true;
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    const AVCodec* audioCodec = options.sound ? avcodec_find_encoder(AV_CODEC_ID_MP2) : nullptr;
    AVCodecContext* video = videoCodec ? avcodec_alloc_context3(videoCodec) : nullptr;
    AVCodecContext* audio = audioCodec ? avcodec_alloc_context3(audioCodec) : nullptr;
    AVStream* videoStream = avformat_new_stream(format, nullptr);
    AVStream* audioStream = audio ? avformat_new_stream(format, nullptr) : nullptr;
    // A missing encoder, context or stream makes ok false; every later step then does nothing and
    // only the cleanup runs.
    if (!video || !videoStream || (options.sound && (!audio || !audioStream))) ok = false;
    if (ok) {
        video->width = options.width;
        video->height = options.height;
        // With a time base of one over the frame rate, a picture's pts is simply its frame number.
        video->time_base = AVRational{1, options.framesPerSecond};
        video->framerate = AVRational{options.framesPerSecond, 1};
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->gop_size = 5;
        video->bit_rate = 800000;
        // Containers that hold codec headers in their own header need the encoder to put them
        // there.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(video, videoCodec, nullptr) >= 0 &&
             avcodec_parameters_from_context(videoStream->codecpar, video) >= 0;
        videoStream->time_base = video->time_base;
    }
    if (ok && audio) {
        audio->sample_rate = 44100;
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        AVChannelLayout layout = AV_CHANNEL_LAYOUT_STEREO;
        if (options.channels == 1) layout = AV_CHANNEL_LAYOUT_MONO;
        av_channel_layout_copy(&audio->ch_layout, &layout);
        audio->bit_rate = 128000;
        audio->time_base = AVRational{1, 44100};
        ok = avcodec_open2(audio, audioCodec, nullptr) >= 0 &&
             avcodec_parameters_from_context(audioStream->codecpar, audio) >= 0;
        audioStream->time_base = audio->time_base;
    }
    // Formats flagged AVFMT_NOFILE do their own I/O; only the others need the file opened here.
    if (ok && !(format->oformat->flags & AVFMT_NOFILE))
        ok = avio_open(&format->pb, hostPath.c_str(), AVIO_FLAG_WRITE) >= 0;
    if (ok) ok = avformat_write_header(format, nullptr) >= 0;

    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    if (ok) {
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = options.width;
        picture->height = options.height;
        ok = av_frame_get_buffer(picture, 0) >= 0;
    }
    // The encoder fixes its frame size when opened; each audio frame sent carries exactly that
    // many samples.
    const int samplesPerFrame = audio ? audio->frame_size : 0;
    int64_t soundSamples = 0;
    const int64_t soundTotal =
        static_cast<int64_t>(options.frames) * 44100 / options.framesPerSecond;
    for (int n = 0; ok && n < options.frames; ++n) {
        // The encoder may still hold the previous picture's buffer, so it is made writable before
        // being overwritten.
        ok = av_frame_make_writable(picture) >= 0;
        // The frame's colour from its 5-6-5 value, in limited-range YUV.
        const uint16_t c = TestMovieFrameColour(n);
        const double r = ((c >> 11) & 31) / 31.0, g = ((c >> 5) & 63) / 63.0, b = (c & 31) / 31.0;
        // These are BT.601 weights scaled to limited range. Frame 0 (no red, full green and blue)
        // gives Y 170, U 166, V 16.
        const int y = static_cast<int>(std::lround(16 + 219 * (0.299 * r + 0.587 * g + 0.114 * b)));
        const int u =
            static_cast<int>(std::lround(128 + 224 * (-0.168736 * r - 0.331264 * g + 0.5 * b)));
        const int v =
            static_cast<int>(std::lround(128 + 224 * (0.5 * r - 0.418688 * g - 0.081312 * b)));
        // Black in limited range is Y 16, U and V 128.
        const auto inCorner = [&](int x, int row, int scale) {
            // Luma checks against half of the picture, and the half-size chroma planes against a
            // quarter of theirs, which is the same area. At 160 x 120 that is luma x < 80, row <
            // 60, and chroma x < 40, row < 30.
            return !options.cornerOnly ||
                   (x < options.width / (2 * scale) && row < options.height / (2 * scale));
        };
        for (int row = 0; row < options.height; ++row)
            for (int x = 0; x < options.width; ++x)
                picture->data[0][row * picture->linesize[0] + x] =
                    static_cast<uint8_t>(inCorner(x, row, 1) ? y : 16);
        for (int row = 0; row < options.height / 2; ++row)
            for (int x = 0; x < options.width / 2; ++x) {
                const bool in = inCorner(x, row, 2);
                picture->data[1][row * picture->linesize[1] + x] =
                    static_cast<uint8_t>(in ? u : 128);
                picture->data[2][row * picture->linesize[2] + x] =
                    static_cast<uint8_t>(in ? v : 128);
            }
        picture->pts = n;
        ok = ok && Drain(format, video, videoStream, picture);
        // The tone keeps pace with the pictures.
        const int64_t soundDue = static_cast<int64_t>(n + 1) * 44100 / options.framesPerSecond;
        while (ok && audio && soundSamples + samplesPerFrame <= std::max(soundDue, int64_t{0}) &&
               soundSamples < soundTotal) {
            sound->format = AV_SAMPLE_FMT_S16;
            sound->nb_samples = samplesPerFrame;
            // Copied on each pass because av_frame_unref below clears the layout along with the
            // buffer.
            av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
            sound->sample_rate = 44100;
            ok = av_frame_get_buffer(sound, 0) >= 0;
            if (!ok) break;
            auto* out = reinterpret_cast<int16_t*>(sound->data[0]);
            const int channels = audio->ch_layout.nb_channels;
            for (int i = 0; i < samplesPerFrame; ++i) {
                // The phase comes from the running sample count, so the tone is continuous across
                // frames; every channel gets the same sample.
                const auto s = static_cast<int16_t>(
                    8000 *
                    std::sin(2 * M_PI * 440 * static_cast<double>(soundSamples + i) / 44100));
                for (int c = 0; c < channels; ++c)
                    out[channels * i + c] = s;
            }
            sound->pts = soundSamples;
            soundSamples += samplesPerFrame;
            ok = Drain(format, audio, audioStream, sound);
            av_frame_unref(sound);
        }
    }
    // A null frame flushes each encoder so that its delayed packets reach the file before the
    // trailer.
    if (ok) ok = Drain(format, video, videoStream, nullptr);
    if (ok && audio) ok = Drain(format, audio, audioStream, nullptr);
    if (ok) ok = av_write_trailer(format) >= 0;
    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format->pb && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}
#else
bool WriteTestMovie(const std::string&, const TestMovieOptions&) {
    return false;
}
#endif

}  // namespace testkit
