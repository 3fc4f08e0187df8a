// Window <-> world with the camera of the last rendered frame.

#include <GL/glu.h>

#include "world/body_view.h"

CVector CBodyView::ProjectToWindow(const CVector& p) const {
    GLdouble x = 0, y = 0, z = 0;
    gluProject(p.x, p.y, p.z, modelViewMatrix, projectionMatrix, viewport, &x, &y, &z);
    // GL counts window rows from the bottom; the view counts them from the top.
    return {static_cast<float>(x), static_cast<float>(viewHeight - y), static_cast<float>(z)};
}

CVector CBodyView::UnprojectFromWindow(float x, float y, float depth) const {
    GLdouble wx = 0, wy = 0, wz = 0;
    gluUnProject(x, static_cast<float>(viewHeight) - y, depth, modelViewMatrix, projectionMatrix, viewport, &wx, &wy, &wz);
    return {static_cast<float>(wx), static_cast<float>(wy), static_cast<float>(wz)};
}
