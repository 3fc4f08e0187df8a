#pragma once
// One figure: 35 point slots (20 used), 29 distance links and 35 box slots
// (17 placed). A plain record owned by value; nothing in it allocates after
// construction, and no operation of the simulation allocates at all.
//
// Point slots: pelvis 0, chest 1, head 2, snout 3; left shoulder, elbow,
// wrist, fore paw 10..13, right 15..18; left hip, knee, ankle, toe 20..23,
// right 25..28. The other 15 slots are empty (homePosition.x == -1000).

#include <cstdint>

#include "figure/box.h"
#include "figure/room.h"
#include "figure/vector.h"

struct CSegmentReach;
struct CStepContacts;
struct CStepPoints;

constexpr int kPointCount = 35;
constexpr int kLinkCount = 29;
/// The first links of kLinks are the limb links, the only ones sampled against boxes.
constexpr int kLimbLinkCount = 8;

/// Point slots by body part (left is -x in the home pose).
constexpr int kPelvis = 0, kChest = 1, kHead = 2, kSnout = 3;
constexpr int kLeftShoulder = 10, kLeftElbow = 11, kLeftWrist = 12, kLeftForePaw = 13;
constexpr int kRightShoulder = 15, kRightElbow = 16, kRightWrist = 17, kRightForePaw = 18;
constexpr int kLeftHip = 20, kLeftKnee = 21, kLeftAnkle = 22, kLeftToe = 23;
constexpr int kRightHip = 25, kRightKnee = 26, kRightAnkle = 27, kRightToe = 28;

/// Boxes placed by CBody::PlaceBoxes; the rows of its table, as bits.
constexpr int kPlacedBoxCount = 17;
constexpr std::uint32_t kAllBoxRows = (1u << kPlacedBoxCount) - 1;
/// Solver iterations of one step.
constexpr int kSolverIterations = 100;

/// How a step runs. Both give bit-identical results: the culled path skips
/// the box tests its bounds prove misses, places the boxes once and reorders
/// work that commutes (links in waves, fore and hind chains in turn, joint
/// limits four at a time); the unculled path runs every test and placement,
/// each pass in the order written, as the reference for tests and benchmarks.
enum class CStepPath { kCulled, kUnculled };

struct CLink {
    int first;
    int second;
};

/// The distance links, in the order the link solver visits them.
inline constexpr CLink kLinks[kLinkCount] = {
    // The limb links first: the only ones sampled against boxes.
    {kLeftShoulder, kLeftElbow}, {kLeftElbow, kLeftWrist}, {kRightShoulder, kRightElbow}, {kRightElbow, kRightWrist},
    {kLeftHip, kLeftKnee}, {kLeftKnee, kLeftAnkle}, {kRightHip, kRightKnee}, {kRightKnee, kRightAnkle},
    {kPelvis, kChest}, {kChest, kLeftShoulder}, {kChest, kRightShoulder}, {kChest, kHead},
    {kHead, kSnout}, {kChest, kSnout}, {kPelvis, kLeftHip}, {kPelvis, kRightHip},
    {kLeftHip, kRightHip}, {kLeftWrist, kLeftForePaw}, {kRightWrist, kRightForePaw}, {kLeftAnkle, kLeftToe},
    {kRightAnkle, kRightToe}, {kPelvis, kHead}, {kRightShoulder, kLeftHip}, {kLeftShoulder, kRightHip},
    {kPelvis, kLeftShoulder}, {kPelvis, kRightShoulder}, {kLeftShoulder, kRightShoulder}, {kLeftShoulder, kLeftHip},
    {kRightShoulder, kRightHip},
};

/// One mass-point slot.
struct CBodyPoint {
    CVector position;       ///< current position
    CVector velocity;       ///< displacement over the last update (world units per update)
    CVector prevPosition;   ///< end of the previous update, before gravity; pinned points are held here
    CVector prevVelocity;   ///< velocity of the previous update
    CVector savedPosition;  ///< snapshot taken by CBody::SaveState
    CVector homePosition;   ///< place in the home pose; x == -1000 marks an empty slot
    std::uint8_t used = 0;      ///< the slot holds a real point
    std::uint8_t grounded = 0;  ///< stopped at the floor or stood on an obstacle this update
    std::uint8_t touching = 0;  ///< pushed out of a box this update
    std::uint8_t selected = 0;  ///< selected with the mouse
    std::uint8_t locked = 0;    ///< locked in place (Ctrl+click)

    /// Locked, or selected while the figure's selection is held by a drag.
    bool IsPinned(bool selectionHeld) const { return locked || (selected && selectionHeld); }
};

/// The points at each box placement of the solver loop that the culled path
/// leaves out, for the boxes the final placement cannot frame. Left
/// uninitialised: a step fills only what it uses.
struct CPlacementHistory {
    struct CStored {
        float x, y, z;
    };
    CStored positions[kSolverIterations][kPointCount];
    int count = 0;

    void Record(const CBodyPoint (&points)[kPointCount]) {
        for (int i = 0; i < kPointCount; ++i) {
            const CVector& p = points[i].position;
            positions[count][i] = {p.x, p.y, p.z};
        }
        ++count;
    }
    CVector At(int h, int i) const { return {positions[h][i].x, positions[h][i].y, positions[h][i].z}; }
};

class CBody {
public:
    CBodyPoint points[kPointCount];
    float restLength[kPointCount] = {};       ///< rest length of link k (0..28 used)
    CBox boxes[kPointCount];                  ///< body shapes, indexed like the points
    float pairDistance[kPointCount][kPointCount] = {};  ///< smoothed pair distances
    /// The world's drag is active (the left button is held in the view): selected points are pinned.
    std::uint8_t selectionHeld = 0;

    // Action and contact state.
    std::uint8_t idle = 0;          ///< no move request acted during this update
    std::uint8_t relaxed = 0;       ///< the relax control is held
    CVector moveDir;                ///< horizontal unit move request of this update, or zero
    std::uint8_t leftStepping = 0;  ///< the left hind foot is the stepping foot
    CVector meanVel;                ///< mean point velocity with z = 0 (posture controller)
    CVector centroid;               ///< mean point position (posture controller)
    CVector supportPoint;           ///< surface point under the centroid, the gait's anchor
    std::int32_t leftKickCount = 0;
    std::int32_t rightKickCount = 0;
    std::uint8_t leftGrabLatched = 0;   ///< own left wrist welded to the other's right wrist
    std::uint8_t rightGrabLatched = 0;  ///< own right wrist welded to the other's left wrist

    /// 35 default boxes, then Reset.
    CBody();
    CBody(const CBody&) = default;
    CBody& operator=(const CBody&) = default;

    // --- Home pose, placement and accessors (figure/body.cpp) ---
    /// SetRestPose, then ClearSelection.
    void Reset();
    /// Writes the home pose into homePosition and position, then BuildShape.
    void SetRestPose();
    /// Derives used flags, rest lengths and pair distances from the home pose.
    void BuildShape();
    /// Distance of the home positions of i and j, at least 0.01.
    float HomeDistance(int i, int j) const;
    /// prevPosition := position (unless locked) and zero velocity, for every slot.
    void StopMotion();
    /// Half turn about the vertical axis through the world origin, then StopMotion.
    void TurnAround();
    /// Moves every used point and zeroes its velocity; prevPosition stays, so the move throws the figure.
    void Translate(float dx, float dy, float dz);
    CVector GetPointPosition(int i) const { return points[i].position; }
    /// Places the point without giving it velocity.
    void SetPointPosition(int i, const CVector& p);
    bool IsSelected(int i) const { return points[i].selected != 0; }
    void SetSelected(int i, bool value) { points[i].selected = value ? 1 : 0; }
    void ClearSelection();
    void SetLocked(int i, bool value) { points[i].locked = value ? 1 : 0; }
    bool IsPinned(int i) const { return points[i].IsPinned(selectionHeld != 0); }
    /// Moves point i unless it is pinned; the move shows up in the next measured velocity.
    void Nudge(int i, const CVector& delta) {
        if (!IsPinned(i)) points[i].position += delta;
    }

    // --- Step driver and integration (physics/step.cpp) ---
    /// One update of this figure against the other figure and the room. Never allocates.
    /// The room's stepTimer counts the posture pass.
    void Step(const CBody& other, CRoom& room, CStepPath path = CStepPath::kCulled);
    /// Start of an update: move by velocity, clear contact flags, clamp at the floor.
    void Integrate();
    /// End of an update: hold pinned points, friction, velocities, damping, the room's gravity, room clamp.
    void FinishStep(const CRoom& room);
    /// savedPosition := position for every used point.
    void SaveState();
    /// Removes the mean displacement since SaveState from every movable point.
    void CancelDrift(bool excludeFeet);
    /// SaveState and CancelDrift(false) over the sets a step took at its start.
    void SaveState(const CStepPoints& sets);
    void CancelDrift(const CStepPoints& sets);
    /// SaveState(sets), ShapeSkeletonInterleaved and CancelDrift(sets): the same positions, bit for bit.
    void ShapeWithoutDrift(const CStepPoints& sets);

    // --- Links and distance damping (physics/links.cpp) ---
    /// One pass over the 29 links, restoring rest lengths; a pinned end stays.
    void SolveLinks();
    /// The same pass, with which ends move taken once for the step.
    void SolveLinks(const CStepPoints& moves);
    /// The same pass in waves of links that share no point: the same corrections of every point, in the same order.
    void SolveLinksInWaves(const CStepPoints& moves);
    /// Pulls every ordered pair of used points toward its smoothed distance.
    void DampPairDistances();
    /// The same pairs in waves of pairs that share no point: the same corrections of every point, in the same order.
    void DampPairDistancesInWaves();

    // --- Contacts (physics/contacts.cpp) ---
    /// Pushes resting points out of other's boxes (other may be null) and all points out of the room's obstacles.
    void CollidePoints(const CBody* other, const CRoom& room);
    /// Samples the eight limb links against other's boxes and the room's obstacles.
    void CollideLimbs(const CBody* other, const CRoom& room);
    /// Samples segment a-b at seven places and pushes the samples out, moving both ends.
    void CollideSegment(const CBody* other, const CRoom& room, int a, int b);
    /// The same three passes, skipping the box tests that the step's bounds prove misses.
    void CollidePoints(const CStepContacts& contacts);
    void CollideLimbs(const CStepContacts& contacts);
    void CollideSegment(const CStepContacts& contacts, int a, int b);
    /// The same, with which samples may meet which box kept in reach while the ends stay near.
    void SampleSegment(const CStepContacts& contacts, int a, int b, CSegmentReach& reach);

    // --- Body and limb frames (physics/frames.cpp) ---
    /// Torso frame across the shoulders: right, backward, up (left-handed). Non-finite when degenerate.
    CAxes ShoulderFrame() const;
    /// Pelvis frame across the hips: right, backward, up toward the pelvis (left-handed).
    CAxes HipFrame() const;
    /// Frame of segment r -> r+1 (upper arm or thigh); axis[2] along the segment.
    void UpperLimbFrame(CAxes& frame, int r, bool hind) const;
    /// Frame of segment r+1 -> r+2, its side axis carried over from the upper frame and the bend.
    void LowerLimbFrame(CAxes& frame, int r, bool hind) const;
    /// Frame of segment r+2 -> tip (fore paw or hind foot), carried over from the lower frame.
    void LimbTipFrame(CAxes& frame, int r, int tip, bool hind) const;

    // --- Skeleton shaping (physics/joint_limits.cpp, shaping.cpp, box_placement.cpp) ---
    /// Soft angular limits of shoulders, elbows, hips and knees.
    void LimitJoints();
    /// LimitJoints in two rounds of four joints that share no point, lane by lane the same operations.
    /// pinFree: no point of the figure is pinned, so none is asked.
    void LimitJointsFourAtATime(bool pinFree = false);
    /// One-sided anatomical corrections, then LimitJoints.
    void ShapeSkeleton();
    /// ShapeSkeleton with the fore and hind chains in turn, which move no point in common, and the limits four at a time.
    void ShapeSkeletonInterleaved(bool pinFree = false);
    /// Frames, centres and sizes of the 17 body boxes from the current points.
    void PlaceBoxes();
    /// PlaceBoxes at the end of a step whose loop placements were left out: a box
    /// that cannot be framed now takes the latest placement of history that can.
    void PlaceBoxesAfter(const CPlacementHistory& history);
    /// Places the rows of the box table given as bits; returns the rows that kept their old placement.
    std::uint32_t PlaceBoxRows(std::uint32_t rows);

    // --- Player actions (behaviour/actions.cpp) ---
    /// Start of an update's actions: idle, no move request.
    void ClearMove();
    /// Turns toward dir (horizontal world unit vector) or pushes the upper body along it; needs support.
    void Move(const CVector& dir);
    /// Twists the hips about the body-down axis; positive turns toward the figure's right.
    void Turn(float amount);
    /// One update of a kick: 5 of wind-up, 26 of thrust, then spent until EndKick.
    void Kick(bool left);
    /// Re-arms that limb's kick.
    void EndKick(bool left);
    /// One update of a grab of other's opposite wrist: draw within 20, latch within 4, weld within 5.
    void Grab(CBody& other, bool left);
    /// Reopens that wrist's latch.
    void EndGrab(bool left);
    /// Stretches both hind limbs along the spine, 1.2 each way.
    void Jump();
    /// The relax control is held: no stand-up, no gait.
    void Relax();
    void EndRelax();

    // --- Posture controller and gait (behaviour/posture.cpp, gait.cpp) ---
    /// Keeps the figure on its feet and turns the move request into steps; once per update.
    /// The culled path damps the pair distances in waves (DampPairDistancesInWaves).
    void ControlPosture(const CBody& other, CRoom& room, CStepPath path = CStepPath::kUnculled);
    /// Last posture phase: a turn toward the request or one footstep of the stepping foot; counts room.stepTimer.
    void Gait(const CBody& other, CRoom& room, int feetDown, int forePointsDown);
};

/// True for the hind-foot points: both ankles and both toes.
inline bool IsFootPoint(int i) { return i == kLeftAnkle || i == kLeftToe || i == kRightAnkle || i == kRightToe; }
