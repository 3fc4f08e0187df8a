#pragma once
// The kinds of video file --export makes, chosen by the output name's
// extension, and how the ffmpeg program is told to make each.

#include <string>

struct CVideoFormat {
    const char* extension;    ///< ".webm", with the dot, lower case
    const char* description;  ///< for messages: "VP9 in WebM"
    const char* muxer;        ///< ffmpeg's -f
    const char* const* encoderArgs;  ///< codec arguments after the input, null-terminated
    bool palettePass;         ///< a first pass over all frames builds the colour palette (GIF)
    bool evenSize;            ///< 4:2:0 chroma: width and height must be even
    int sizeDivisor;          ///< the default frame is the window's size divided by this
};

/// The format for path's extension (any case), or null when it names none we make.
const CVideoFormat* VideoFormatFor(const std::string& path);
/// The extensions we make, for messages: ".webm, .mp4, .gif or .mkv".
std::string VideoExtensionList();
