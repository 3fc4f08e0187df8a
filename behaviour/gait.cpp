#include "figure/body.h"
// Placeholder until this pass is written.
float stepTimer = 0;
void CBody::Gait(CBody&, int, int) {}
