/*
 * Sets up an oriented box and pushes points out of its outer extents. PushOut needs both SetFrame,
 * which marks the box placed, and SetSize, which gives the contact extents; it finds the nearest
 * face in box coordinates and turns the target back to world space.
 */
#include "figure/box.h"

void CBox::SetFrame(const CAxes& frame, const CVector& centre) {
    axes = frame;
    axes.Orthonormalize();
    origin = centre;
    placed = 1;
}

void CBox::SetSize(float hx, float hy, float hz, float margin) {
    innerMax = {hx, hy, hz};
    innerMin = {-hx, -hy, -hz};
    outerMax = {hx + margin, hy + margin, hz + margin};
    outerMin = {-hx - margin, -hy - margin, -hz - margin};
}

bool CBox::PushOut(const CVector& point, CVector& result, bool supportMode,
                   std::uint8_t& supported) const {
    if (!placed) return false;
    CVector l = axes.ToLocal(point, origin);
    if (l.x < outerMin.x || l.y < outerMin.y || l.z < outerMin.z || l.x > outerMax.x ||
        l.y > outerMax.y || l.z > outerMax.z) {
        return false;
    }
    const float depth[6] = {l.x - outerMin.x, l.y - outerMin.y, l.z - outerMin.z,
                            outerMax.x - l.x, outerMax.y - l.y, outerMax.z - l.z};
    int face = 0;
    for (int f = 1; f < 6; ++f) {
        if (depth[f] < depth[face]) face = f;  // ties stay with the lower face
    }
    switch (face) {
        case 0: l.x = outerMin.x; break;
        case 1: l.y = outerMin.y; break;
        case 2: l.z = outerMin.z; break;
        case 3: l.x = outerMax.x; break;
        case 4: l.y = outerMax.y; break;
        // In support mode with outer z from -2.8 to 2.8, a point at 2.3 is aimed at -2.8, moves
        // 4.59 and ends at -2.29.
        default: l.z = supportMode ? outerMin.z : outerMax.z; break;  // support: out through the top
    }
    // Set but not cleared here, so the caller resets it before a new round of tests.
    if (supportMode && (face == 2 || face == 5)) supported = 1;
    CVector s = axes.Rotate(l) + origin;
    // Leave a tenth of the penetration, so contact stays soft.
    result = point + (s - point) * 0.9f;
    return true;
}
