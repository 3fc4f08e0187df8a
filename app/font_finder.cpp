#include "app/font_finder.h"

#include <cstring>
#include <strings.h>

#include <fontconfig/fontconfig.h>

namespace {

// A font must hold these to show the menu: full-width katakana フ, half-width
// katakana ﾌ (the menu titles use them) and the kanji 重 (gravity).
const FcChar32 kRequiredChars[] = {0x30D5, 0xFF8C, 0x91CD};

bool CoversJapanese(FcPattern* font) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
    for (FcChar32 c : kRequiredChars) {
        if (!FcCharSetHasChar(chars, c)) return false;
    }
    return true;
}

/// ImGui reads TrueType and OpenType outlines, not bitmap or Type 1 fonts.
bool IsOutlineFile(const char* path) {
    const char* dot = std::strrchr(path, '.');
    if (!dot) return false;
    return strcasecmp(dot, ".ttf") == 0 || strcasecmp(dot, ".otf") == 0 || strcasecmp(dot, ".ttc") == 0;
}

std::optional<CFontFile> FileOf(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    const char* path = reinterpret_cast<const char*>(file);
    if (!IsOutlineFile(path) || !CoversJapanese(font)) return std::nullopt;
    CFontFile result;
    result.path = path;
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) result.index = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch) {
        result.family = reinterpret_cast<const char*>(family);
    }
    return result;
}

}  // namespace

std::optional<CFontFile> FindJapaneseFont() {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAPGothic"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    // The sorted list holds the best match first; a substitute that only claims
    // the family but lacks the glyphs is passed over.
    std::optional<CFontFile> found;
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcPattern* font = FcFontRenderPrepare(nullptr, pattern, fonts->fonts[i]);
        if (!font) continue;
        found = FileOf(font);
        FcPatternDestroy(font);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    return found;
}
