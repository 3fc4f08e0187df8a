// Window <-> world with the camera of the last rendered frame, in plain double arithmetic:
// the same products and sums, in the same order, as GLU's gluProject and gluUnProject, so
// a click picks what it picked with them, and a headless network peer (which runs the
// window peer's clicks) needs no GL library.

#include "world/body_view.h"

namespace {

/// out = in · matrix, matrix column-major as GL keeps it.
void Transform(const double matrix[16], const double in[4], double out[4]) {
    for (int i = 0; i < 4; ++i) {
        out[i] = in[0] * matrix[0 * 4 + i] + in[1] * matrix[1 * 4 + i] + in[2] * matrix[2 * 4 + i] +
                 in[3] * matrix[3 * 4 + i];
    }
}

/// r = a · b (b applied first to a vector, as GL multiplies).
void Multiply(const double a[16], const double b[16], double r[16]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                           a[i * 4 + 3] * b[3 * 4 + j];
        }
    }
}

/// The inverse by cofactors; false for a singular matrix.
bool Invert(const double m[16], double out[16]) {
    double c[16];
    c[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    c[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    c[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    c[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    c[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    c[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    c[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    c[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    c[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    c[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    c[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    c[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    c[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    c[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    c[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    c[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    double det = m[0] * c[0] + m[1] * c[4] + m[2] * c[8] + m[3] * c[12];
    if (det == 0) return false;
    det = 1.0 / det;
    for (int i = 0; i < 16; ++i) out[i] = c[i] * det;
    return true;
}

}  // namespace

CVector CBodyView::ProjectToWindow(const CVector& p) const {
    double x = 0, y = 0, z = 0;
    const double world[4] = {p.x, p.y, p.z, 1.0};
    double eye[4], clip[4];
    Transform(modelViewMatrix, world, eye);
    Transform(projectionMatrix, eye, clip);
    if (clip[3] != 0.0) {
        // Normalised device coordinates, then 0..1, then the viewport's pixels.
        x = (clip[0] / clip[3]) * 0.5 + 0.5;
        y = (clip[1] / clip[3]) * 0.5 + 0.5;
        z = (clip[2] / clip[3]) * 0.5 + 0.5;
        x = x * viewport[2] + viewport[0];
        y = y * viewport[3] + viewport[1];
    }
    // GL counts window rows from the bottom; the view counts them from the top.
    return {static_cast<float>(x), static_cast<float>(viewHeight - y), static_cast<float>(z)};
}

CVector CBodyView::UnprojectFromWindow(float x, float y, float depth) const {
    double wx = 0, wy = 0, wz = 0;
    double inverse[16];
    Multiply(modelViewMatrix, projectionMatrix, inverse);
    if (Invert(inverse, inverse)) {
        const double fromBottom = static_cast<float>(viewHeight) - y;
        const double ndc[4] = {((static_cast<double>(x) - viewport[0]) / viewport[2]) * 2 - 1,
                               ((fromBottom - viewport[1]) / viewport[3]) * 2 - 1, depth * 2.0 - 1, 1.0};
        double world[4];
        Transform(inverse, ndc, world);
        if (world[3] != 0.0) {
            wx = world[0] / world[3];
            wy = world[1] / world[3];
            wz = world[2] / world[3];
        }
    }
    return {static_cast<float>(wx), static_cast<float>(wy), static_cast<float>(wz)};
}
