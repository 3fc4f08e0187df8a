#pragma once
// The world's state as JSON, every float with nine digits so it reads back to
// the same bits: what --simulate --dump-state writes at the end of a run, and
// the simulation part of the window's --dump-state.

#include <cstdio>

class CBodyView;
struct CBodyPoint;

/// "ticks", the options, the selection, drag and camera fields, each followed by ", ".
void WriteWorldFields(std::FILE* f, const CBodyView& world, long ticks);
/// "k", the flags, "pos", "vel" and "prev" of one point, without braces.
void WritePointFields(std::FILE* f, int k, const CBodyPoint& p);
/// A whole JSON object of the world: the fields above and both figures' 35 points.
void WriteWorldState(std::FILE* f, const CBodyView& world, long ticks);
