#include "app/video_format.h"

#include <cctype>
#include <iterator>

namespace {

// VP9 at constant quality. The realtime deadline at cpu-used 5 encoded these scenes seven
// times faster than "good" at cpu-used 4, for a sixth more bytes and 0.4 dB less PSNR.
const char* const kWebmArgs[] = {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", "33",
                                 "-deadline", "realtime", "-cpu-used", "5", "-row-mt", "1", nullptr};
// yuv420p and the index at the front: what phones, browsers and chat apps play.
const char* const kMp4Args[] = {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "medium", "-crf", "20",
                                "-movflags", "+faststart", nullptr};
// Lossless and intra-only, so every frame decodes to exactly the pixels drawn.
const char* const kMkvArgs[] = {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-g", "1", nullptr};
// The palette comes from a first pass (see palettePass); this is the second pass's filter.
const char* const kGifArgs[] = {"-lavfi", "[0:v][1:v]paletteuse=dither=bayer:bayer_scale=4:diff_mode=rectangle",
                                "-loop", "0", nullptr};

const CVideoFormat kFormats[] = {
    {".webm", "VP9 in WebM", "webm", kWebmArgs, false, true, 1},
    {".mp4", "H.264 in MP4", "mp4", kMp4Args, false, true, 1},
    {".gif", "animated GIF", "gif", kGifArgs, true, false, 2},
    {".mkv", "lossless FFV1 in Matroska", "matroska", kMkvArgs, false, false, 1},
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const CVideoFormat* VideoFormatFor(const std::string& path) {
    const std::string name = Lower(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
    for (const CVideoFormat& f : kFormats) {
        const std::string ext = f.extension;
        // A bare ".webm" is a hidden file's name, not an extension.
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) return &f;
    }
    return nullptr;
}

std::string VideoExtensionList() {
    std::string list;
    const std::size_t n = std::size(kFormats);
    for (std::size_t i = 0; i < n; ++i) {
        list += i == 0 ? "" : i + 1 == n ? " or " : ", ";
        list += kFormats[i].extension;
    }
    return list;
}
