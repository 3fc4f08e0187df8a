/*
 * Prints a world as JSON in nested steps: WriteWorldState writes the braces, brackets and
 * separators between elements, and the two field writers fill in the members. Those two emit bare
 * fragments, so they can also be used inside an object that the caller opens and closes.
 */
#include "session/state_writer.h"

#include "world/body_view.h"

namespace {

void WriteVector(std::FILE* f, const CVector& v) {
    std::fprintf(f, "[%.9g, %.9g, %.9g]", static_cast<double>(v.x), static_cast<double>(v.y),
                 static_cast<double>(v.z));
}

}  // namespace

void WriteWorldFields(std::FILE* f, const CBodyView& world, long ticks) {
    std::fprintf(f, "\"ticks\": %ld, \"useGravity\": %d, \"fastForward\": %d, \"selectedFigure\": %d, \"dragActive\": %d, ",
                 ticks, world.room.useGravity ? 1 : 0, world.fastForward ? 1 : 0, world.selectedFigure,
                 world.DragActive() ? 1 : 0);
    std::fprintf(f, "\"camera\": [%.9g, %.9g, %.9g, %.9g, %.9g], \"cameraTarget\": ",
                 static_cast<double>(world.cameraPitch), static_cast<double>(world.cameraYaw),
                 static_cast<double>(world.cameraPitchRate), static_cast<double>(world.cameraYawRate),
                 static_cast<double>(world.cameraDistance));
    WriteVector(f, world.cameraTarget);
    std::fputs(", ", f);
    // The peer members appear only in a network session, so a reader of the JSON must treat them
    // as optional.
    if (world.networkSession) {
        std::fprintf(f, "\"networkSession\": 1, \"peerCamera\": [%.9g, %.9g, %.9g, %.9g], ",
                     static_cast<double>(world.peerCameraPitch), static_cast<double>(world.peerCameraYaw),
                     static_cast<double>(world.peerCameraPitchRate), static_cast<double>(world.peerCameraYawRate));
    }
}

void WritePointFields(std::FILE* f, int k, const CBodyPoint& p) {
    std::fprintf(f, "\"k\": %d, \"used\": %d, \"selected\": %d, \"locked\": %d, \"pos\": ", k, p.used, p.selected,
                 p.locked);
    WriteVector(f, p.position);
    std::fputs(", \"vel\": ", f);
    WriteVector(f, p.velocity);
    std::fputs(", \"prev\": ", f);
    WriteVector(f, p.prevPosition);
}

void WriteWorldState(std::FILE* f, const CBodyView& world, long ticks) {
    std::fputc('{', f);
    WriteWorldFields(f, world, ticks);
    std::fputs("\"figures\": [\n", f);
    for (int b = 0; b < 2; ++b) {
        std::fputs(" {\"points\": [\n", f);
        // Every slot is written, whatever its `used` flag says, so k is also the element's
        // position in the JSON array.
        for (int k = 0; k < kPointCount; ++k) {
            std::fputs("  {", f);
            WritePointFields(f, k, world.bodies[b].points[k]);
            // JSON allows no comma after the last element, so the final point gets only the line
            // break. The figures below follow the same rule: figure 0 gets a comma, figure 1 none.
            std::fprintf(f, "}%s\n", k + 1 < kPointCount ? "," : "");
        }
        std::fprintf(f, " ]}%s\n", b == 0 ? "," : "");
    }
    std::fputs("]}\n", f);
}
