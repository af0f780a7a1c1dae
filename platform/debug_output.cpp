/*
 * Sends debug text to a replaceable sink, or to stderr when none is set, under one lock so that
 * pieces from several threads do not interleave. ScopedDebugCapture installs a sink that appends
 * to its own buffer and puts the previous sink back when it ends.
 */
#include "platform/debug_output.h"

#include <cstdio>

namespace plat {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

DebugSink& Sink() {
    static DebugSink& sink = *new DebugSink;  // never destroyed: destructors print at exit
    return sink;
}

}  // namespace

void OutputDebugString(std::string_view text) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    // The sink runs while the lock is held, so it must not send debug text itself: the mutex is
    // not recursive.
    if (Sink()) {
        Sink()(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

void OutputDebugString(const char* text) {
    OutputDebugString(std::string_view(text ? text : ""));
}

DebugSink SetDebugSink(DebugSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    // Moving out leaves the stored sink empty for the moment, and both steps happen under the
    // lock.
    DebugSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

ScopedDebugCapture::ScopedDebugCapture() {
    // Captures nest: each restores the sink it replaced, so they must end in the reverse order of
    // their creation.
    previous_ = SetDebugSink([this](std::string_view text) {
        // A capture has its own mutex because Text and Clear run outside the sink lock.
        std::lock_guard<std::mutex> lock(mutex_);
        text_.append(text);
    });
}

ScopedDebugCapture::~ScopedDebugCapture() {
    SetDebugSink(std::move(previous_));
}

std::string ScopedDebugCapture::Text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

void ScopedDebugCapture::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.clear();
}

}  // namespace plat
