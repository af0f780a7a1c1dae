// The subtitle object of AVI movies: the text the movie dialog shows under a movie. One
// instance, pgAviText, made by start-up and deleted by shutdown.
//
// Showing subtitles is not built yet; the object holds its empty text buffer.
#pragma once

#include <string>

class AVIText {
public:
    AVIText();
    virtual ~AVIText() = default;
    AVIText(const AVIText&) = delete;
    AVIText& operator=(const AVIText&) = delete;

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

extern AVIText* pgAviText;
