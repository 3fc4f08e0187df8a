#pragma once
// What reaches the world between two updates besides the controllers: the
// mouse's edits of the figures and the two options. The mouse handlers, the
// menu and a replayed recording all change the world through
// CBodyView::ApplyEdit, so a recorder watching that one door sees everything.

#include "figure/vector.h"

/// One change of the world, made between two updates.
struct CWorldEdit {
    enum Kind {
        Figure,       ///< selectedFigure = figure
        Drag,         ///< the selections are held = on (the left button went down / up in the view)
        Select,       ///< point `point` of `figure` selected = on
        Lock,         ///< point `point` of `figure` locked = on
        Place,        ///< CBody::SetPointPosition(point, position) on `figure`
        Move,         ///< CBody::Translate(position) of the whole `figure`
        Gravity,      ///< room.useGravity = on
        FastForward,  ///< fastForward = on
        Network,      ///< networkSession = on: the rules of a session played from two machines
        Restart,      ///< the world built again as at start, the options as they are
    };
    Kind kind = Figure;
    int figure = 0;
    int point = 0;
    bool on = false;
    CVector position;  ///< world coordinates: Place's target or Move's displacement

    static CWorldEdit SelectFigure(int f) { return {Figure, f, 0, false, {}}; }
    static CWorldEdit SetDrag(bool on) { return {Drag, 0, 0, on, {}}; }
    static CWorldEdit SetSelected(int f, int k, bool on) { return {Select, f, k, on, {}}; }
    static CWorldEdit SetLocked(int f, int k, bool on) { return {Lock, f, k, on, {}}; }
    static CWorldEdit PlacePoint(int f, int k, const CVector& p) { return {Place, f, k, false, p}; }
    static CWorldEdit MoveFigure(int f, const CVector& d) { return {Move, f, 0, false, d}; }
    static CWorldEdit SetGravity(bool on) { return {Gravity, 0, 0, on, {}}; }
    static CWorldEdit SetFastForward(bool on) { return {FastForward, 0, 0, on, {}}; }
    static CWorldEdit SetNetwork(bool on) { return {Network, 0, 0, on, {}}; }
    static CWorldEdit RestartScene() { return {Restart, 0, 0, false, {}}; }
};

/// Told of every edit that changed the world, after it was applied.
class IWorldEditObserver {
public:
    virtual ~IWorldEditObserver() = default;
    virtual void OnEdit(const CWorldEdit& edit) = 0;
};
