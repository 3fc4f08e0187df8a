#include "figure/vector.h"

void CAxes::Orthonormalize() {
    for (CVector& a : axis) {
        a = a * (1.0f / a.Length());
    }
    float t = axis[1].Dot(axis[0]);
    axis[1] = axis[1] - axis[0] * t;
    axis[1] = axis[1] * (1.0f / axis[1].Length());
    // The incoming axis[2] is discarded: the frame always comes out right-handed.
    axis[2] = axis[0].Cross(axis[1]);
}
