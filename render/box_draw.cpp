#include "figure/body.h"
// Placeholder until the renderer is written.
void CBox::Draw(int, bool) const {}
void CBody::DrawBoxes(int, bool) const {}
