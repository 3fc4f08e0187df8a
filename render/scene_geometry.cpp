/*
 * Draws the room in immediate mode, in world units with z growing downwards. Both functions turn
 * face culling on around their quads and off again, and rely on InitGL having chosen GL_FRONT as
 * the face to cull, so a surface shows on the side its winding faces away from.
 */
#include "render/scene_geometry.h"

#include <GL/gl.h>

#include "figure/room.h"

void DrawFloor(float brightness) {
    // Wound so that front-face culling hides the floor from below.
    glEnable(GL_CULL_FACE);
    // Stays enabled on return, unlike culling; DrawWalls sets no lighting state and takes what it
    // finds.
    glEnable(GL_LIGHTING);
    glBegin(GL_QUADS);
        glNormal3f(0.0f, 0.0f, -1.0f);  // up
        for (int i = 0; i < 10; ++i) {
            for (int j = -5; j < 5; ++j) {
                // j + 5 keeps the sum from going negative. At brightness 0.5 the tile i = 0, j =
                // -5 gets 0.15 and its edge neighbours 0.1.
                const float grey = (i + j + 5) % 2 == 0 ? 0.3f * brightness : 0.2f * brightness;
                glColor3f(grey, grey, grey);
                const float x0 = 10.0f * static_cast<float>(j), x1 = 10.0f * static_cast<float>(j + 1);
                const float y0 = 10.0f * static_cast<float>(i - 5), y1 = 10.0f * static_cast<float>(i - 4);
                glVertex3f(x0, y0, kFloorPlaneZ);
                glVertex3f(x1, y0, kFloorPlaneZ);
                glVertex3f(x1, y1, kFloorPlaneZ);
                glVertex3f(x0, y1, kFloorPlaneZ);
            }
        }
    glEnd();
    glDisable(GL_CULL_FACE);
}

void DrawWalls() {
    // Each wall is front-facing from outside, so an eye beyond a wall sees through it.
    glEnable(GL_CULL_FACE);
    glColor3f(0.2f, 0.2f, 0.5f);
    glBegin(GL_QUADS);
        // The normal points into the room for lighting while the winding faces out for culling;
        // reversing the vertex order would hide the wall from inside.
        glNormal3f(0.0f, 1.0f, 0.0f);  // y = -50
        glVertex3f(-kWallExtent, -kWallExtent, 16.5f);
        glVertex3f(-kWallExtent, -kWallExtent, -50.0f);
        glVertex3f(kWallExtent, -kWallExtent, -50.0f);
        glVertex3f(kWallExtent, -kWallExtent, 16.5f);

        glNormal3f(0.0f, -1.0f, 0.0f);  // y = 50
        glVertex3f(kWallExtent, kWallExtent, -50.0f);
        glVertex3f(-kWallExtent, kWallExtent, -50.0f);
        glVertex3f(-kWallExtent, kWallExtent, 16.5f);
        glVertex3f(kWallExtent, kWallExtent, 16.5f);

        glNormal3f(1.0f, 0.0f, 0.0f);  // x = -50
        glVertex3f(-kWallExtent, -kWallExtent, 16.5f);
        glVertex3f(-kWallExtent, kWallExtent, 16.5f);
        glVertex3f(-kWallExtent, kWallExtent, -50.0f);
        glVertex3f(-kWallExtent, -kWallExtent, -50.0f);

        glNormal3f(-1.0f, 0.0f, 0.0f);  // x = 50
        glVertex3f(kWallExtent, kWallExtent, -50.0f);
        glVertex3f(kWallExtent, kWallExtent, 16.5f);
        glVertex3f(kWallExtent, -kWallExtent, 16.5f);
        glVertex3f(kWallExtent, -kWallExtent, -50.0f);
    glEnd();
    glDisable(GL_CULL_FACE);
}
