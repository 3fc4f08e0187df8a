#include "figure/body.h"
// Placeholder until this pass is written.
void CBody::CollidePoints(const CBody*) {}
void CBody::CollideLimbs(const CBody*) {}
void CBody::CollideSegment(const CBody*, int, int) {}
