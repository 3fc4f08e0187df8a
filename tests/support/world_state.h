/*
 * Turns a JSON dump of the world into a fixed-size WorldState and tells where two such states
 * first part. ReadWorldState loads a file's text and passes it to ParseWorldState, which fills the
 * struct the caller owns; two filled structs then go to FirstDifference, whose text a test can
 * print. Check the returned bool before comparing, because two structs left at their defaults
 * compare as equal.
 */
#pragma once
// The simulation part of a --dump-state file, from the window or from
// --simulate, read back to the exact float bits, and an exact comparison.

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "figure/vector.h"
#include "support/json_lite.h"

namespace testing_support {

struct WorldPoint {
    bool used = false, selected = false, locked = false;
    CVector pos, vel, prev;
};

struct WorldState {
    long ticks = -1;
    // This field and replaying are read but left out of FirstDifference, so a dump from the window
    // can match one from --simulate.
    int modal = 0;      ///< window only: a menu or dialog is open
    int replaying = 0;  ///< window only: a recording is playing
    int gravity = -1, fastForward = -1, selectedFigure = -1, dragActive = -1;
    float camera[5] = {};
    CVector cameraTarget;
    WorldPoint points[2][35];
};

inline CVector ReadVector(const JsonValue& v) {
    // Nine digits through a double to a float give back the written float exactly.
    return {static_cast<float>(v[0].Num()), static_cast<float>(v[1].Num()), static_cast<float>(v[2].Num())};
}

// Returns false when the root is not an object, ticks is not a number, or a figure does not have
// exactly 35 points. A false from the point count comes late: out then already holds the ticks,
// options and camera, and perhaps all of figure 0.
inline bool ParseWorldState(const std::string& text, WorldState& out) {
    JsonValue root;
    JsonParser parser(text);
    if (!parser.Parse(root) || root.type != JsonValue::Object) return false;
    if (root["ticks"].type != JsonValue::Number) return false;
    out.ticks = static_cast<long>(root["ticks"].Num());
    out.modal = root["modalOpen"].Int();
    out.replaying = root["replaying"].Int();
    out.gravity = root["useGravity"].Int();
    out.fastForward = root["fastForward"].Int();
    out.selectedFigure = root["selectedFigure"].Int();
    out.dragActive = root["dragActive"].Int();
    for (int i = 0; i < 5; ++i) out.camera[i] = static_cast<float>(root["camera"][i].Num());
    out.cameraTarget = ReadVector(root["cameraTarget"]);
    for (int f = 0; f < 2; ++f) {
        const JsonValue& points = root["figures"][f]["points"];
        // Checked before the loop so that indexes 0 to 34 all exist in the array.
        if (points.items.size() != 35) return false;
        for (int k = 0; k < 35; ++k) {
            const JsonValue& p = points[k];
            WorldPoint& w = out.points[f][k];
            w.used = p["used"].Int() != 0;
            w.selected = p["selected"].Int() != 0;
            w.locked = p["locked"].Int() != 0;
            w.pos = ReadVector(p["pos"]);
            w.vel = ReadVector(p["vel"]);
            w.prev = ReadVector(p["prev"]);
        }
    }
    return true;
}

inline bool ReadWorldState(const std::string& path, WorldState& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    return ParseWorldState(text.str(), out);
}

// Stricter than ==: 0.0f and -0.0f count as different, while a NaN equals another NaN with the
// same bits.
inline bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool SameBits(const CVector& a, const CVector& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

/// The first difference between two states, every float compared bit for bit; empty when none.
inline std::string FirstDifference(const WorldState& a, const WorldState& b) {
    // Ticks come first because states taken at different times would differ almost everywhere, and
    // a point's name would then mislead.
    if (a.ticks != b.ticks) return "ticks " + std::to_string(a.ticks) + " vs " + std::to_string(b.ticks);
    if (a.gravity != b.gravity || a.fastForward != b.fastForward) return "options";
    if (a.selectedFigure != b.selectedFigure || a.dragActive != b.dragActive) return "selected figure or drag";
    for (int i = 0; i < 5; ++i) {
        if (!SameBits(a.camera[i], b.camera[i])) return "camera field " + std::to_string(i);
    }
    if (!SameBits(a.cameraTarget, b.cameraTarget)) return "camera target";
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 35; ++k) {
            const WorldPoint& p = a.points[f][k];
            const WorldPoint& q = b.points[f][k];
            // Built before the checks so each of them can add its own word, as in "figure 1 point
            // 4: velocity".
            const std::string where = "figure " + std::to_string(f) + " point " + std::to_string(k) + ": ";
            if (p.used != q.used || p.selected != q.selected || p.locked != q.locked) return where + "flags";
            if (!SameBits(p.pos, q.pos)) return where + "position";
            if (!SameBits(p.vel, q.vel)) return where + "velocity";
            if (!SameBits(p.prev, q.prev)) return where + "previous position";
        }
    }
    return "";
}

}  // namespace testing_support
