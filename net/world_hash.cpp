/*
 * Folds body points, cameras, the room timer and mode flags into one running 64-bit hash, in a
 * fixed order that both peers must share because reordering fields changes the result.
 */
#include "net/world_hash.h"

#include <cstring>
#include <initializer_list>

#include "world/body_view.h"

namespace net {

namespace {

class CFnv {
public:
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            hash_ ^= p[i];
            hash_ *= 1099511628211ull;
        }
    }
    void Float(float f) {
        std::uint32_t bits;
        // Takes the bit pattern, not the value, so 0.0 and -0.0 hash differently though they
        // compare equal.
        std::memcpy(&bits, &f, sizeof bits);
        Bytes(&bits, sizeof bits);
    }
    void Vector(const CVector& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Int(int v) { Bytes(&v, sizeof v); }
    std::uint64_t Value() const { return hash_; }

private:
    // A nonzero start lets leading zero bytes change the hash; from 0 they would leave it at 0.
    std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

std::uint64_t WorldHash(const CBodyView& world) {
    CFnv h;
    for (const CBody& body : world.bodies) {
        for (const CBodyPoint& p : body.points) {
            h.Vector(p.position);
            h.Vector(p.velocity);
            h.Vector(p.prevPosition);
            // One bit per flag: used and locked without selected give 1 + 4 = 5.
            h.Int(p.used + 2 * p.selected + 4 * p.locked);
        }
    }
    for (float f : {world.cameraPitch, world.cameraYaw, world.cameraPitchRate, world.cameraYawRate,
                    world.cameraDistance, world.peerCameraPitch, world.peerCameraYaw,
                    world.peerCameraPitchRate, world.peerCameraYawRate}) {
        h.Float(f);
    }
    h.Vector(world.cameraTarget);
    h.Float(world.room.stepTimer);
    // selectedFigure has only the lowest bit, so distinct sums need it to be 0 or 1; 2 would equal
    // an active drag.
    h.Int(world.selectedFigure + 2 * world.DragActive() + 4 * world.room.useGravity + 8 * world.fastForward + 16 * world.networkSession);
    return h.Value();
}

}  // namespace net
