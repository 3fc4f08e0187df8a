#include "figure/body.h"
// Placeholder until this pass is written.
CAxes CBody::ShoulderFrame() const { return {}; }
CAxes CBody::HipFrame() const { return {}; }
void CBody::UpperLimbFrame(CAxes&, int, bool) const {}
void CBody::LowerLimbFrame(CAxes&, int, bool) const {}
void CBody::LimbTipFrame(CAxes&, int, int, bool) const {}
