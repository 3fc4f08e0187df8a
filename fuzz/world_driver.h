#pragma once
// Drives a whole world from a stream of bytes, as the two players, the mouse
// and the menu could: player 1's keys (Shift and Ctrl too), player 2's
// joystick, presses, moves and releases of the left button over points and
// empty space (select, lock, rectangles, drags to any world point, whole-figure
// drags) and the two option toggles. After every update it checks that every
// used point is finite and inside the room's bound (see CheckWorld).
// Builds the world once; nothing here allocates afterwards.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

/// Bytes read one at a time; zeros once they run out.
class CByteStream {
public:
    CByteStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool AtEnd() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

/// How far points got past the clamps of the room, the worst seen so far.
struct CExcursion {
    float wall = 0;     ///< beyond x, y = ±49
    float ceiling = 0;  ///< above z = -100
    float floor = 0;    ///< below the highest of z = 17.8 and the held points
    float share = 0;    ///< the largest share of the bound a point used
};

class CWorldDriver {
public:
    /// World with fast-forward and gravity from the low bits of options.
    explicit CWorldDriver(std::uint8_t options);
    /// Reads and performs one command; ticks run their updates and checks.
    void RunCommand(CByteStream& in);
    /// One tick as the headless run does it: poll both controllers, camera, one or two updates.
    void RunTick();

    long Updates() const { return updates_; }
    const CExcursion& Worst() const { return worst_; }
    CBodyView& World() { return *world_; }

    /// How far past the room clamp the posture controller's constant moves may
    /// take a point; the bound adds the figure's span and velocity (world_driver.cpp).
    static constexpr float kMargin = 10.0f;

private:
    void CheckWorld();
    void PlaceCamera();
    CPoint PixelOf(const CVector& world) const;
    void PressOnPoint(CByteStream& in, bool ctrl);
    void MoveBy(CByteStream& in);
    void DragToWorldPoint(CByteStream& in);
    void Rectangle(CByteStream& in);
    void SetKeys(CByteStream& in);
    void SetJoystick(CByteStream& in);

    platform::FakeSystem system_;
    CFixedProfile profile_;
    std::unique_ptr<CBodyView> world_;
    long updates_ = 0;
    bool paused_ = false;  ///< the last update had Shift held, so no step
    CExcursion worst_;
};
