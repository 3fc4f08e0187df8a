// The view's projection, done without GL so a headless network peer can run a
// window peer's clicks, gives GLU's results bit for bit: both peers and the
// window pick and drag exactly as they did through gluProject and gluUnProject.

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "platform/fake_system.h"
#include "support/case_name.h"
#include "support/seeded_random.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

using testing_support::SeededRandom;

// Copies the representation, so the comparison is stricter than == on floats: 0.0f gives 0 while
// -0.0f gives 0x80000000, and two NaNs match if their bits do.
std::uint32_t Bits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Uses EXPECT, not ASSERT, so one bad point reports all its components and the caller's loop goes
// on.
void ExpectSameBits(const CVector& ours, const CVector& glu, const std::string& what) {
    EXPECT_EQ(Bits(ours.x), Bits(glu.x)) << what << " x: " << ours.x << " against " << glu.x;
    EXPECT_EQ(Bits(ours.y), Bits(glu.y)) << what << " y: " << ours.y << " against " << glu.y;
    EXPECT_EQ(Bits(ours.z), Bits(glu.z)) << what << " z: " << ours.z << " against " << glu.z;
}

// One row of the parameter table. Angles are in radians. When randomMatrices is set, SetUp never
// reads yaw, pitch and distance.
struct Frame {
    const char* label;
    int width, height;
    float yaw, pitch, distance;  ///< the camera around the room's middle, as the program orbits it
    bool randomMatrices;         ///< general matrices instead: every cofactor of the inverse counts
};

void PrintTo(const Frame& f, std::ostream* os) { *os << f.label; }

class Projection : public ::testing::TestWithParam<Frame> {
protected:
    void SetUp() override {
        view_ = std::make_unique<CBodyView>(system_, profile_);
        const Frame& f = GetParam();
        view_->viewWidth = f.width;
        view_->viewHeight = f.height;
        view_->viewport[0] = 0, view_->viewport[1] = 0, view_->viewport[2] = f.width, view_->viewport[3] = f.height;
        // Modelview and projection entries are drawn in turn from the same generator that later
        // supplies the test points, so reordering the draws changes both.
        if (f.randomMatrices) {
            for (int i = 0; i < 16; ++i) {
                view_->modelViewMatrix[i] = random_.Uniform(-2, 2);
                view_->projectionMatrix[i] = random_.Uniform(-2, 2);
            }
        } else {
            LookAt(f);
        }
    }

    /// The frame's matrices as the renderer sets them: gluPerspective(40, w/h, 1, 400) and gluLookAt.
    void LookAt(const Frame& f) {
        // Cotangent of half the 40 degree field of view, about 2.747.
        const double tf = 1.0 / std::tan(20.0 * M_PI / 180.0);
        // The cast keeps the division out of integers: 800 / 600 would give 1 instead of 1.333.
        const double aspect = static_cast<double>(f.width) / f.height, n = 1, far = 400;
        double* p = view_->projectionMatrix;
        for (int i = 0; i < 16; ++i) p[i] = 0;
        // Column-major, as GL stores it. p[11] = -1 makes clip w the distance in front of the eye.
        // At the near plane z is -1, so clip z is 1.005 - 2.005 = -1 with w = 1, which is window
        // depth 0.
        p[0] = tf / aspect, p[5] = tf, p[10] = (far + n) / (n - far), p[11] = -1, p[14] = 2 * far * n / (n - far);
        // A positive pitch puts the eye at negative z. The start camera stands at about (0, -52.7,
        // -28.8).
        const double eye[3] = {f.distance * std::cos(f.pitch) * std::cos(f.yaw),
                               f.distance * std::cos(f.pitch) * std::sin(f.yaw), -f.distance * std::sin(f.pitch)};
        double fwd[3] = {-eye[0], -eye[1], -eye[2]};
        Normalise(fwd);
        // Cross product of fwd with the up direction (0, 0, -1). It vanishes when the camera looks
        // straight along z, so a frame's pitch must stay short of a quarter turn; the steepest
        // here is 1.45.
        double side[3] = {fwd[1] * -1 - fwd[2] * 0, fwd[2] * 0 - fwd[0] * -1, fwd[0] * 0 - fwd[1] * 0};
        Normalise(side);
        // Needs no normalising: side and fwd are already perpendicular unit vectors.
        const double up[3] = {side[1] * fwd[2] - side[2] * fwd[1], side[2] * fwd[0] - side[0] * fwd[2],
                              side[0] * fwd[1] - side[1] * fwd[0]};
        double* m = view_->modelViewMatrix;
        for (int i = 0; i < 16; ++i) m[i] = 0;
        for (int i = 0; i < 3; ++i) {
            // The camera axes become the rows of the rotation. fwd is negated because GL's eye
            // looks along -z.
            m[i * 4 + 0] = side[i], m[i * 4 + 1] = up[i], m[i * 4 + 2] = -fwd[i];
            // Accumulates minus the dot product of each row with the eye, relying on the zeroing
            // above. The orbit's centre ends up at eye z = -distance.
            m[12] -= side[i] * eye[i], m[13] -= up[i] * eye[i], m[14] += fwd[i] * eye[i];
        }
        m[15] = 1;
    }
    // The vector must not have zero length, so a frame that uses LookAt needs a nonzero distance.
    static void Normalise(double v[3]) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) v[i] /= l;
    }

    /// What the view's methods returned when they called GLU.
    CVector GluProject(const CVector& p) const {
        GLdouble x = 0, y = 0, z = 0;
        gluProject(p.x, p.y, p.z, view_->modelViewMatrix, view_->projectionMatrix, view_->viewport, &x, &y, &z);
        return {static_cast<float>(x), static_cast<float>(view_->viewHeight - y), static_cast<float>(z)};
    }
    // Here the flip happens in float, before GLU widens the value, unlike in GluProject. Doing it
    // in double could change the low bits being compared.
    CVector GluUnproject(float x, float y, float depth) const {
        GLdouble wx = 0, wy = 0, wz = 0;
        gluUnProject(x, static_cast<float>(view_->viewHeight) - y, depth, view_->modelViewMatrix,
                     view_->projectionMatrix, view_->viewport, &wx, &wy, &wz);
        return {static_cast<float>(wx), static_cast<float>(wy), static_cast<float>(wz)};
    }

    // The view is built from the system and the profile, so both are declared first and outlive
    // it.
    platform::FakeSystem system_;
    CFixedProfile profile_{1, 1};
    std::unique_ptr<CBodyView> view_;
    SeededRandom random_{21};
};

TEST_P(Projection, ProjectsEveryFigurePointAndRoomPointAsGluDid) {
    for (const CBody& body : view_->bodies) {
        for (const CBodyPoint& point : body.points) {
            ExpectSameBits(view_->ProjectToWindow(point.position), GluProject(point.position), "figure point");
        }
    }
    for (int i = 0; i < 500; ++i) {
        const CVector p = random_.Vector(60);
        ExpectSameBits(view_->ProjectToWindow(p), GluProject(p), "room point");
    }
}

TEST_P(Projection, UnprojectsPixelsAtEveryDepthAsGluDid) {
    const Frame& f = GetParam();
    for (int i = 0; i < 500; ++i) {
        // Pixels a drag reaches, partly outside the view, at depths of the points it drags.
        const float x = std::floor(random_.Uniform(-0.25f, 1.25f) * static_cast<float>(f.width)) + random_.Uniform(0, 1);
        // For a height of 600 this gives whole rows from -150 up to about 750.
        const float y = std::floor(random_.Uniform(-0.25f, 1.25f) * static_cast<float>(f.height));
        const float depth = random_.Uniform(0, 1);
        ExpectSameBits(view_->UnprojectFromWindow(x, y, depth), GluUnproject(x, y, depth), "pixel");
    }
    // Uniform depths seldom land where the room is: in the start frame the middle's depth is about
    // 0.986. Projecting it first supplies a realistic depth for the drag.
    const CVector middle = view_->ProjectToWindow({0, 0, 0});
    ExpectSameBits(view_->UnprojectFromWindow(middle.x + 3, middle.y - 7, middle.z),
                   GluUnproject(middle.x + 3, middle.y - 7, middle.z), "a drag from the room's middle");
}

TEST(ProjectionWithoutAFrame, GivesWhatGluGaveBeforeTheFirstFrame) {
    // All matrices zero: GLU fails and leaves its outputs at zero; so do we.
    platform::FakeSystem system;
    CFixedProfile profile{1, 1};
    CBodyView view(system, profile);
    // Only the height is set, since it alone shows in the result: the flipped y is 600 - 0 = 600.
    view.viewHeight = 600;
    ExpectSameBits(view.ProjectToWindow({1, 2, 3}), {0, 600, 0}, "project");
    ExpectSameBits(view.UnprojectFromWindow(10, 20, 0.5f), {0, 0, 0}, "unproject");
}

// Labels keep to letters, digits and underscores, which gtest accepts in test names. In the 1x1
// frame the drag's offset of 3 and -7 pixels leaves the viewport altogether.
const Frame kFrames[] = {
    {"start_camera_800x600", 800, 600, -1.5707964f, 0.5f, 60, false},
    {"orbited_low_1920x1080", 1920, 1080, 0.7f, 0.05f, 45, false},
    {"from_above_odd_size_1023x767", 1023, 767, 2.9f, 1.45f, 120, false},
    {"close_and_narrow_333x900", 333, 900, -2.2f, 0.9f, 8, false},
    {"general_matrices_800x600", 800, 600, 0, 0, 0, true},
    {"general_matrices_1x1", 1, 1, 0, 0, 0, true},
};

// Each of the two parameterised tests runs once per frame, twelve in all.
INSTANTIATE_TEST_SUITE_P(Frames, Projection, ::testing::ValuesIn(kFrames), testing_support::LabelName());

}  // namespace
