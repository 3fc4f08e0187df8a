/*
 * Each source is parsed to a positive number or 0, and 0 hands control to the next source, so
 * malformed text counts as unset.
 */
#include "app/ui_scale.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

/// A positive finite number filling text, or 0.
float PositiveNumber(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    while (*end == ' ' || *end == '\t') ++end;
    // Rejects trailing text such as "2x", and the "inf" and "nan" that strtof accepts; blank text
    // parses as 0 and fails too.
    if (*end != '\0' || !std::isfinite(value) || value <= 0) return 0;
    return value;
}

float Bounded(float scale) {
    // A dpi of 110 gives about 1.146, times 4 is 4.58, rounded to 5, so 1.25.
    const float quarters = std::round(scale * 4) / 4;
    if (quarters < kMinUiScale) return kMinUiScale;
    if (quarters > kMaxUiScale) return kMaxUiScale;
    return quarters;
}

}  // namespace

float XftDpi(const std::string& xResources) {
    const std::string key = "Xft.dpi:";
    std::istringstream lines(xResources);
    std::string line;
    float dpi = 0;
    while (std::getline(lines, line)) {
        // "Xft.dpi:\t192", as xrdb writes it; a later line wins, as in the resource database.
        if (line.compare(0, key.size(), key) != 0) continue;
        const std::size_t start = line.find_first_not_of(" \t", key.size());
        if (start == std::string::npos) continue;
        // An unusable later value leaves the earlier dpi in place.
        if (const float value = PositiveNumber(line.c_str() + start)) dpi = value;
    }
    return dpi;
}

float UiScale(const char* gdkScale, const char* qtScaleFactor, const std::string& xResources) {
    if (const float asked = PositiveNumber(gdkScale)) return Bounded(asked);
    if (const float asked = PositiveNumber(qtScaleFactor)) return Bounded(asked);
    if (const float dpi = XftDpi(xResources)) return Bounded(dpi / 96);
    return 1;
}
