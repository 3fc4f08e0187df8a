#pragma once
// Finding a font that shows the menu's Japanese texts, through fontconfig.

#include <optional>
#include <string>

struct CFontFile {
    std::string path;    ///< the font file
    int index = 0;       ///< face number inside a collection file
    std::string family;  ///< for messages
};

/// The best installed font covering Japanese, IPA P Gothic first; none when no installed font covers it.
std::optional<CFontFile> FindJapaneseFont();
