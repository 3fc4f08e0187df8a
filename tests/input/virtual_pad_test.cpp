// Player 2's game pad through SDL's game controller layout, with SDL's virtual
// devices standing in for hardware: every standard input reaches the raw
// button or axis the tick has always read, whatever raw number the pad gives it.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <SDL.h>

#include "machine/controller.h"
#include "platform/sdl_system.h"

namespace {

// A common wired pad's USB ids: SDL knows its layout and type from them.
constexpr Uint16 kKnownPadVendor = 0x045e;
constexpr Uint16 kKnownPadProduct = 0x028e;
constexpr int kPadAxes = SDL_CONTROLLER_AXIS_MAX;
constexpr int kPadButtons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
constexpr Sint16 kReleasedTrigger = -32768;  ///< a trigger at rest, as the device reports it

/// A pad whose raw buttons and axes come in another order than the standard one, told to SDL
/// as a line of its mapping database.
const char kScrambledMapping[] =
    "ff000000adde0000efbe000000000000,Scrambled pad,a:b7,b:b3,x:b12,y:b0,back:b5,guide:b9,start:b2,"
    "leftstick:b14,rightstick:b6,leftshoulder:b11,rightshoulder:b4,dpup:b8,dpdown:b1,dpleft:b13,"
    "dpright:b10,leftx:a3,lefty:a5,rightx:a1,righty:a0,lefttrigger:a2,righttrigger:a4,";
constexpr Uint16 kScrambledVendor = 0xdead;
constexpr Uint16 kScrambledProduct = 0xbeef;

/// One standard input set on the pad: a button held, or an axis at a raw value.
struct PadInput {
    bool isAxis;
    int which;  ///< SDL_GameControllerButton or SDL_GameControllerAxis
    Sint16 value;
};
PadInput Press(SDL_GameControllerButton b) { return {false, b, 1}; }
PadInput Tilt(SDL_GameControllerAxis a, Sint16 v) { return {true, a, v}; }

struct PadCase {
    const char* name;
    std::vector<PadInput> inputs;
    float axisX, axisY, axisZ, axisR;
    unsigned buttons;  ///< bit k: controller button k (raw button k + 1)
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

constexpr float kFull = 65535.0f / 32767.0f - 1.0f;  ///< a raw axis at its top end, converted

const PadCase kPadCases[] = {
    {"AtRest", {}, 0, 0, 0, 0, 0},
    {"RightShoulderGrabsRight", {Press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)}, 0, 0, 0, 0, 1u << 0},
    {"LeftTriggerPastHalfKicksLeft", {Tilt(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)}, 0, 0, 0, 0, 1u << 1},
    {"LeftShoulderGrabsLeft", {Press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)}, 0, 0, 0, 0, 1u << 2},
    {"RightTriggerPastHalfKicksRight", {Tilt(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)}, 0, 0, 0, 0, 1u << 3},
    {"AJumps", {Press(SDL_CONTROLLER_BUTTON_A)}, 0, 0, 0, 0, 1u << 4},
    {"YRelaxes", {Press(SDL_CONTROLLER_BUTTON_Y)}, 0, 0, 0, 0, 1u << 5},
    {"XKicksLeft", {Press(SDL_CONTROLLER_BUTTON_X)}, 0, 0, 0, 0, 1u << 6},
    {"BKicksRight", {Press(SDL_CONTROLLER_BUTTON_B)}, 0, 0, 0, 0, 1u << 7},
    {"HalfPulledTriggerIsNoKick", {Tilt(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0)}, 0, 0, 0, 0, 0},
    {"TriggerJustPastHalfKicks", {Tilt(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 300)}, 0, 0, 0, 0, 1u << 3},
    {"BackStartGuideAndStickClicksDoNothing",
     {Press(SDL_CONTROLLER_BUTTON_BACK), Press(SDL_CONTROLLER_BUTTON_START), Press(SDL_CONTROLLER_BUTTON_GUIDE),
      Press(SDL_CONTROLLER_BUTTON_LEFTSTICK), Press(SDL_CONTROLLER_BUTTON_RIGHTSTICK)},
     0, 0, 0, 0, 0},
    {"LeftStickWalks", {Tilt(SDL_CONTROLLER_AXIS_LEFTX, -32768), Tilt(SDL_CONTROLLER_AXIS_LEFTY, 32767)}, -1, kFull,
     0, 0, 0},
    {"StickInsideDeadZoneRests", {Tilt(SDL_CONTROLLER_AXIS_LEFTX, 3000), Tilt(SDL_CONTROLLER_AXIS_LEFTY, -3000)}, 0,
     0, 0, 0, 0},
    {"StickPastDeadZoneWalks", {Tilt(SDL_CONTROLLER_AXIS_LEFTX, 3500)}, 3501.0f / 32767.0f, 0, 0, 0, 0},
    {"DpadOverridesStickToFull",
     {Tilt(SDL_CONTROLLER_AXIS_LEFTX, 20000), Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
      Tilt(SDL_CONTROLLER_AXIS_LEFTY, -20000), Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN)},
     -1, kFull, 0, 0, 0},
    {"DpadAloneWalksFull", {Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Press(SDL_CONTROLLER_BUTTON_DPAD_UP)}, kFull, -1,
     0, 0, 0},
    {"RightStickFillsZAndR", {Tilt(SDL_CONTROLLER_AXIS_RIGHTX, 32767), Tilt(SDL_CONTROLLER_AXIS_RIGHTY, -32768)}, 0,
     0, kFull, -1, 0},
};

/// Which pad stands in: one SDL knows by its ids, and one whose mapping scrambles the raw order.
enum class PadKind { Known, Scrambled };

void PrintTo(PadKind kind, std::ostream* os) { *os << (kind == PadKind::Known ? "known pad" : "scrambled pad"); }

class PadFixture {
public:
    void Start() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0) << SDL_GetError();
        system = std::make_unique<platform::SdlSystem>();
    }
    void Stop() {
        Unplug();
        system.reset();
        SDL_Quit();
    }

    /// Delivers pending device events to the system, as the event loop does.
    void PumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) system->HandleEvent(event);
    }

    /// Plugs in a pad of that kind with its sticks centred and its triggers released.
    void Plug(PadKind kind) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = kPadAxes;
        desc.nbuttons = kPadButtons;
        desc.vendor_id = kind == PadKind::Known ? kKnownPadVendor : kScrambledVendor;
        desc.product_id = kind == PadKind::Known ? kKnownPadProduct : kScrambledProduct;
        desc.name = kind == PadKind::Known ? "Known pad" : "Scrambled pad";
        if (kind == PadKind::Scrambled) {
            // The mapping goes in under the device's own GUID, as a database line would name it.
            SDL_JoystickGUID guid{};
            const int probe = SDL_JoystickAttachVirtualEx(&desc);
            ASSERT_GE(probe, 0) << SDL_GetError();
            guid = SDL_JoystickGetDeviceGUID(probe);
            SDL_JoystickDetachVirtual(probe);
            char text[33];
            SDL_JoystickGetGUIDString(guid, text, sizeof text);
            const std::string line = text + std::string(kScrambledMapping).substr(32);
            ASSERT_GE(SDL_GameControllerAddMapping(line.c_str()), 0) << SDL_GetError();
        }
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        PumpEvents();
        pad = SDL_GameControllerOpen(device);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        stick = SDL_GameControllerGetJoystick(pad);
        // SDL starts a virtual pad's own trigger axes (the last two) released; with another raw
        // order those may be stick axes, so every axis is centred first.
        for (int a = 0; a < kPadAxes; ++a) SDL_JoystickSetVirtualAxis(stick, a, 0);
        Set(Tilt(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kReleasedTrigger));
        Set(Tilt(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kReleasedTrigger));
    }
    void Unplug() {
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
        stick = nullptr;
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        device = -1;
        PumpEvents();
    }

    /// Sets a standard input through the raw button or axis the pad's mapping binds it to.
    void Set(const PadInput& input) {
        const SDL_GameControllerButtonBind bind =
            input.isAxis ? SDL_GameControllerGetBindForAxis(pad, static_cast<SDL_GameControllerAxis>(input.which))
                         : SDL_GameControllerGetBindForButton(pad, static_cast<SDL_GameControllerButton>(input.which));
        if (bind.bindType == SDL_CONTROLLER_BINDTYPE_AXIS) {
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, bind.value.axis, input.value), 0) << SDL_GetError();
        } else {
            ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON) << "input " << input.which << " is not bound";
            ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, bind.value.button, static_cast<Uint8>(input.value)), 0);
        }
    }

    std::unique_ptr<platform::SdlSystem> system;
    SDL_GameController* pad = nullptr;
    SDL_Joystick* stick = nullptr;
    int device = -1;
};

unsigned ButtonMask(const CController& c) {
    unsigned mask = 0;
    for (int b = 0; b < 8; ++b) mask |= c.buttons[b] ? 1u << b : 0u;
    return mask;
}

class PadMapping : public ::testing::TestWithParam<std::tuple<PadKind, PadCase>> {
protected:
    void SetUp() override { pads.Start(); }
    void TearDown() override { pads.Stop(); }
    PadFixture pads;
};

TEST_P(PadMapping, StandardInputReachesItsAction) {
    const PadKind kind = std::get<0>(GetParam());
    const PadCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(pads.Plug(kind));
    ASSERT_TRUE(pads.system->HasPad()) << "the pad was opened raw";
    CController controller(*pads.system);
    controller.Open(2);
    for (const PadInput& input : c.inputs) ASSERT_NO_FATAL_FAILURE(pads.Set(input));

    ASSERT_TRUE(controller.Poll());
    EXPECT_NEAR(controller.axisX, c.axisX, 1e-4f);
    EXPECT_NEAR(controller.axisY, c.axisY, 1e-4f);
    EXPECT_NEAR(controller.axisZ, c.axisZ, 1e-4f);
    EXPECT_NEAR(controller.axisR, c.axisR, 1e-4f);
    EXPECT_EQ(controller.axisU, 0.0f);
    EXPECT_EQ(controller.axisV, 0.0f);
    EXPECT_EQ(ButtonMask(controller), c.buttons);
}

std::string PadCaseName(const ::testing::TestParamInfo<std::tuple<PadKind, PadCase>>& info) {
    return std::string(std::get<0>(info.param) == PadKind::Known ? "KnownPad_" : "ScrambledPad_") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Pads, PadMapping,
                         ::testing::Combine(::testing::Values(PadKind::Known, PadKind::Scrambled),
                                            ::testing::ValuesIn(kPadCases)),
                         PadCaseName);

class PadPlugging : public ::testing::Test {
protected:
    void SetUp() override { pads.Start(); }
    void TearDown() override { pads.Stop(); }
    PadFixture pads;
};

TEST_F(PadPlugging, KnownIdsGiveSdlsLayoutForThatPad) {
    ASSERT_NO_FATAL_FAILURE(pads.Plug(PadKind::Known));
    EXPECT_EQ(SDL_GameControllerGetType(pads.pad), SDL_CONTROLLER_TYPE_XBOX360);
    EXPECT_TRUE(pads.system->HasPad());
}

TEST_F(PadPlugging, UnplugThenReplugWorksAgain) {
    ASSERT_NO_FATAL_FAILURE(pads.Plug(PadKind::Known));
    CController controller(*pads.system);
    controller.Open(2);
    pads.Set(Press(SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(controller.Poll());
    EXPECT_TRUE(controller.buttons[4]);

    pads.Unplug();
    EXPECT_FALSE(pads.system->HasJoystick());
    EXPECT_FALSE(controller.Poll()) << "an unplugged pad reads nothing";
    EXPECT_EQ(ButtonMask(controller), 0u);

    ASSERT_NO_FATAL_FAILURE(pads.Plug(PadKind::Known));
    ASSERT_TRUE(pads.system->HasPad());
    pads.Set(Press(SDL_CONTROLLER_BUTTON_B));
    pads.Set(Tilt(SDL_CONTROLLER_AXIS_LEFTX, -32768));
    ASSERT_TRUE(controller.Poll());
    EXPECT_EQ(ButtonMask(controller), 1u << 7);
    EXPECT_FLOAT_EQ(controller.axisX, -1.0f);
}

TEST_F(PadPlugging, RawNumberingSettingReadsAPadRaw) {
    ASSERT_NO_FATAL_FAILURE(pads.Plug(PadKind::Scrambled));
    pads.system->SetRawNumbering(true);
    ASSERT_TRUE(pads.system->HasJoystick());
    EXPECT_FALSE(pads.system->HasPad());
    CController controller(*pads.system);
    controller.Open(2);
    // Raw button 1 is the scrambled pad's Y; raw, it is button 1 (grab right), not relax.
    SDL_JoystickSetVirtualButton(pads.stick, 0, 1);
    ASSERT_TRUE(controller.Poll());
    EXPECT_EQ(ButtonMask(controller), 1u << 0);

    pads.system->SetRawNumbering(false);
    ASSERT_TRUE(pads.system->HasPad());
    ASSERT_TRUE(controller.Poll());
    EXPECT_EQ(ButtonMask(controller), 1u << 5) << "back on the layout, Y relaxes";
}

}  // namespace
