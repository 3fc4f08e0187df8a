#pragma once
/// Posture passes since the last swap of stepping foot, shared by both figures.
extern float stepTimer;
