#pragma once
// The view's GL context: created by the first frame, re-created after every
// size change, and the size handler that asks for it.

class CBodyView;

/// (Re)creates the view's context on its window and sets the fixed GL state; exits with a
/// message box when no context can be made.
void InitGL(CBodyView& view);
/// The client area became cx x cy: the view's size, and a new context before the next frame.
/// A minimised window (a zero side) changes nothing.
void OnSize(CBodyView& view, int cx, int cy);
/// OpenGL contexts created so far by InitGL (one at start, one more after each resize).
int GlContextsCreated();
