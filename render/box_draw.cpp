// Boxes of the figures and the obstacles, solid or as planar shadows.

#include "render/box_draw.h"

#include <GL/gl.h>

#include "figure/room.h"

namespace {

struct CFaceColours {
    float z[3], y[3], x[3];
};

constexpr CFaceColours kSchemes[3] = {
    {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},                    // figure 0: blue top and bottom
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},                    // figure 1: red top and bottom
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},  // obstacles: grey
};

/// Sends every point along the light onto the shadow plane, a tenth above the floor so shadows win the depth test.
void MultShadowProjection(const CVector& light) {
    const float sx = light.x / light.z;
    const float sy = light.y / light.z;
    const GLfloat m[16] = {
        1, 0, 0, 0,
        0, 1, 0, 0,
        -sx, -sy, 0, 0,
        kShadowPlaneZ * light.x / light.z, kShadowPlaneZ * light.y / light.z, kShadowPlaneZ, 1,
    };
    glMultMatrixf(m);
}

void MultBoxFrame(const CAxes& axes, const CVector& origin) {
    const CVector& a = axes.axis[0];
    const CVector& b = axes.axis[1];
    const CVector& c = axes.axis[2];
    const GLfloat m[16] = {
        a.x, a.y, a.z, 0,
        b.x, b.y, b.z, 0,
        c.x, c.y, c.z, 0,
        origin.x, origin.y, origin.z, 1,
    };
    glMultMatrixf(m);
}

/// The box's faces; a shadow (light given) sets no colour: it is drawn for its depth alone.
void DrawFaces(const CBox& box, int scheme, const CVector* light) {
    if (!box.placed) return;
    const bool shadow = light != nullptr;
    glPushMatrix();
    if (shadow) MultShadowProjection(*light);
    MultBoxFrame(box.axes, box.origin);
    const float x0 = box.innerMin.x, y0 = box.innerMin.y, z0 = box.innerMin.z;
    const float x1 = box.innerMax.x, y1 = box.innerMax.y, z1 = box.innerMax.z;
    const CFaceColours& c = kSchemes[scheme];
    glBegin(GL_QUADS);
        if (!shadow) glColor3fv(c.z);
        glNormal3f(0, 0, -1);
        glVertex3f(x0, y0, z0);
        glVertex3f(x1, y0, z0);
        glVertex3f(x1, y1, z0);
        glVertex3f(x0, y1, z0);
        glNormal3f(0, 0, 1);
        glVertex3f(x0, y0, z1);
        glVertex3f(x1, y0, z1);
        glVertex3f(x1, y1, z1);
        glVertex3f(x0, y1, z1);

        if (!shadow) glColor3fv(c.y);
        glNormal3f(0, -1, 0);
        glVertex3f(x0, y0, z0);
        glVertex3f(x1, y0, z0);
        glVertex3f(x1, y0, z1);
        glVertex3f(x0, y0, z1);
        glNormal3f(0, 1, 0);
        glVertex3f(x0, y1, z0);
        glVertex3f(x1, y1, z0);
        glVertex3f(x1, y1, z1);
        glVertex3f(x0, y1, z1);

        if (!shadow) glColor3fv(c.x);
        glNormal3f(-1, 0, 0);
        glVertex3f(x0, y0, z0);
        glVertex3f(x0, y1, z0);
        glVertex3f(x0, y1, z1);
        glVertex3f(x0, y0, z1);
        glNormal3f(1, 0, 0);
        glVertex3f(x1, y0, z0);
        glVertex3f(x1, y1, z0);
        glVertex3f(x1, y1, z1);
        glVertex3f(x1, y0, z1);
    glEnd();
    glPopMatrix();
}

}  // namespace

void DrawBox(const CBox& box, int scheme) { DrawFaces(box, scheme, nullptr); }

void DrawBoxShadow(const CBox& box, const CVector& light) { DrawFaces(box, kObstacleScheme, &light); }

void DrawFigureBoxes(const CBody& body, int scheme) {
    for (const CBox& box : body.boxes) DrawBox(box, scheme);
}

void DrawFigureShadows(const CBody& body, const CVector& light) {
    for (const CBox& box : body.boxes) DrawBoxShadow(box, light);
}
