// The simulation never allocates once the world is built. Global operator new
// is replaced in this file, counting only while `counting` is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "figure/body.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {
// Constant-initialised, so allocations made during static start-up, before main, already read it
// as false.
bool counting = false;
long allocations = 0;

void* CountedAlloc(std::size_t size) {
    if (counting) ++allocations;
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
    if (counting) ++allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment: 40 bytes at alignment 32
    // become (40 + 31) / 32 * 32 = 64. Size 0 rounds to 0 and then takes one whole alignment unit.
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
// The nothrow forms count for themselves: CountedAlloc throws on failure, which would end the
// program in a noexcept function.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return CountedAlignedAlloc(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return CountedAlignedAlloc(size, align); }
// Blocks from malloc and from aligned_alloc are both released by free, so the delete forms can
// share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// Guards the next test: if the replacement were not in use, a count of zero there would prove
// nothing.
TEST(Allocation, CountingSeesAnAllocation) {
    allocations = 0;
    counting = true;
    int* probe = new int(7);
    counting = false;
    delete probe;
    EXPECT_EQ(allocations, 1) << "the replacement operator new is in use";
}

TEST(Allocation, StepsNeverAllocate) {
    platform::FakeSystem system;
    CFixedProfile profile(0, 1);
    CBodyView world(system, profile);
    // A grab latch and a drag take the rarer paths through the step.
    world.bodies[1].leftGrabLatched = 1;
    world.bodies[0].SetSelected(2, true);
    allocations = 0;
    counting = true;
    // Steps 0 to 999 run with the latch, 1000 to 1999 without latch or drag, 2000 to 2999 with the
    // drag.
    for (int n = 0; n < 3000; ++n) {
        if (n == 1000) world.bodies[1].leftGrabLatched = 0;
        world.ApplyEdit(CWorldEdit::SetDrag(n >= 2000));
        world.bodies[0].Step(world.bodies[1], world.room);
        world.bodies[1].Step(world.bodies[0], world.room);
    }
    // Stops before the checks, since the test framework may allocate on its own.
    counting = false;
    EXPECT_EQ(allocations, 0);
    for (const CBody& body : world.bodies) {
        for (const CBodyPoint& p : body.points) EXPECT_TRUE(p.position.IsFinite());
    }
}

}  // namespace
