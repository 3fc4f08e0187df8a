#include "figure/body.h"
// Placeholder until this pass is written.
void CBody::PlaceBoxes() {}
