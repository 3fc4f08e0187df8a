// Player 2's joystick through SDL, with SDL's virtual joystick standing in for
// hardware: plugged in while running, read, and pulled out mid-run. A flight
// stick is no game pad: it keeps the raw numbering.

#include <gtest/gtest.h>

#include <memory>

#include <SDL.h>

#include "machine/controller.h"
#include "platform/sdl_system.h"

namespace {

class VirtualJoystick : public ::testing::Test {
protected:
    void SetUp() override {
        // Joystick events reach a program without a focused window only with this hint.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
        system = std::make_unique<platform::SdlSystem>();
    }
    void TearDown() override {
        if (handle) SDL_JoystickClose(handle);
        system.reset();
        SDL_Quit();
    }

    /// Delivers pending device events to the system, as the event loop does.
    void PumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) system->HandleEvent(event);
    }

    /// Plugs in a virtual stick with six axes and ten buttons.
    void Plug() {
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 6, 10, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        PumpEvents();
        handle = SDL_JoystickOpen(device);
        ASSERT_NE(handle, nullptr) << SDL_GetError();
    }

    std::unique_ptr<platform::SdlSystem> system;
    SDL_Joystick* handle = nullptr;
    int device = -1;
};

TEST_F(VirtualJoystick, StickAndButtonsReachControllerTwo) {
    CController controller(*system);
    controller.Open(2);
    EXPECT_FALSE(controller.Poll()) << "no joystick yet";

    Plug();
    ASSERT_TRUE(system->HasJoystick());
    EXPECT_FALSE(system->HasPad()) << "a flight stick is read raw";
    SDL_JoystickSetVirtualAxis(handle, 0, -32768);  // full left
    SDL_JoystickSetVirtualAxis(handle, 1, 32767);   // full toward the viewer
    SDL_JoystickSetVirtualAxis(handle, 2, 200);     // resting Z: inside the dead zone
    SDL_JoystickSetVirtualButton(handle, 0, 1);     // button 1
    SDL_JoystickSetVirtualButton(handle, 6, 1);     // button 7
    SDL_JoystickSetVirtualButton(handle, 9, 1);     // button 10 is not one of the eight

    ASSERT_TRUE(controller.Poll());
    EXPECT_FLOAT_EQ(controller.axisX, -1.0f);
    EXPECT_NEAR(controller.axisY, 1.0f, 1e-4f);
    EXPECT_EQ(controller.axisZ, 0.0f);
    for (int b = 0; b < 8; ++b) EXPECT_EQ(controller.buttons[b], b == 0 || b == 6) << b;
}

TEST_F(VirtualJoystick, PullingItOutGivesAllZeroInput) {
    Plug();
    CController controller(*system);
    controller.Open(2);
    SDL_JoystickSetVirtualAxis(handle, 0, 32767);
    SDL_JoystickSetVirtualButton(handle, 4, 1);
    ASSERT_TRUE(controller.Poll());
    ASSERT_GT(controller.axisX, 0.9f);

    SDL_JoystickClose(handle);
    handle = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    PumpEvents();
    EXPECT_FALSE(system->HasJoystick());
    EXPECT_FALSE(controller.Poll());
    EXPECT_EQ(controller.axisX, 0.0f);
    EXPECT_EQ(controller.axisY, 0.0f);
    for (bool b : controller.buttons) EXPECT_FALSE(b);
}

}  // namespace
