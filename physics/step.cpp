#include "figure/body.h"
// Placeholder until this pass is written.
void CBody::Step(CBody&, bool) {}
void CBody::Integrate() {}
void CBody::FinishStep(bool) {}
void CBody::SaveState() {}
void CBody::CancelDrift(bool) {}
