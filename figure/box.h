#pragma once
// The one shape of the system: an oriented box drawn at its inner extents and
// colliding at its outer extents (inner grown by a margin).

#include <cstdint>

#include "figure/vector.h"

class CBox {
public:
    CAxes axes;          ///< orientation, orthonormal once framed
    CVector origin;      ///< centre, world units
    CVector innerMin{-0.5f, -0.5f, -1.0f};  ///< negated half extents, box coordinates
    CVector innerMax{0.5f, 0.5f, 1.0f};     ///< half extents (the drawn box)
    CVector outerMin;    ///< innerMin minus the margin (the contact box)
    CVector outerMax;    ///< innerMax plus the margin
    std::uint8_t placed = 0;  ///< 1 once SetFrame has run; an unplaced box never hits

    CBox() = default;
    virtual ~CBox() = default;
    CBox(const CBox&) = default;
    CBox& operator=(const CBox&) = default;

    /// Copies and orthonormalises the axes, sets the centre and marks the box placed.
    void SetFrame(const CAxes& frame, const CVector& centre);
    /// Half extents (hx, hy, hz); the contact box is grown by margin on every side.
    void SetSize(float hx, float hy, float hz, float margin);
    /// Point-versus-box contact. On a hit writes the point moved 90 % of the way
    /// to the nearest outer face to result and returns true. In support mode the
    /// bottom face is replaced by the top and a top/bottom hit sets supported.
    bool PushOut(const CVector& point, CVector& result, bool supportMode,
                 std::uint8_t& supported) const;
};
