/*
 * Answers two known keys from fixed values, whatever the section; other keys get fallback.
 */
#include "world/profile.h"

#include <string_view>

int CFixedProfile::GetInt(const char* /*section*/, const char* key, int fallback) const {
    const std::string_view k(key);
    if (k == "RenderFast") return renderFast_;
    if (k == "UseGravity") return useGravity_;
    return fallback;
}
