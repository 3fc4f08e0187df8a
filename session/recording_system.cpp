/*
 * Forwards key polls and notes each answer; a repeated poll overwrites the earlier one.
 */
#include "session/recording_system.h"

bool CRecordingSystem::IsKeyDown(platform::Key key) {
    const bool down = inner_.IsKeyDown(key);
    down_[static_cast<int>(key)] = down;
    return down;
}

void CRecordingSystem::ClearNotes() {
    for (bool& d : down_) d = false;
}
