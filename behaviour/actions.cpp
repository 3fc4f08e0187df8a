#include "figure/body.h"
// Placeholder until this pass is written.
void CBody::ClearMove() {}
void CBody::Move(const CVector&) {}
void CBody::Turn(float) {}
void CBody::Kick(bool) {}
void CBody::EndKick(bool) {}
void CBody::Grab(CBody&, bool) {}
void CBody::EndGrab(bool) {}
void CBody::Jump() {}
void CBody::Relax() {}
void CBody::EndRelax() {}
