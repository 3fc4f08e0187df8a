#include "session/replayer.h"

#include "world/body_view.h"

void CReplayer::ApplyEdits(CBodyView& world, long tick) const {
    const CWorldEdit* end = recording_.EditsEnd(tick);
    for (const CWorldEdit* e = recording_.EditsBegin(tick); e && e != end; ++e) world.ApplyEdit(*e);
}

void CReplayer::Finish(CBodyView& world) {
    system_.playing = false;
    // A recording cut (or stopped) mid-drag would leave its points held in the air.
    if (world.DragActive()) world.ApplyEdit(CWorldEdit::SetDrag(false));
}

void CReplayer::Start(CBodyView& world) {
    if (recording_.LastTick() > 0) return;
    ApplyEdits(world, 1);
    Finish(world);
}

void CReplayer::Stop(CBodyView& world) {
    if (system_.playing) Finish(world);
}

void CReplayer::BeforeUpdating(CBodyView& world) {
    if (!system_.playing) return;
    updatesInTick_ = 0;
    ApplyEdits(world, system_.tick);
}

bool CReplayer::AfterUpdate(CBodyView& world) {
    if (!system_.playing) return true;
    if (++updatesInTick_ < world.UpdatesPerTick()) return true;
    updatesInTick_ = 0;
    if (++system_.tick > recording_.LastTick()) {
        // What the mouse did after the last update, then the world goes on live.
        ApplyEdits(world, system_.tick);
        Finish(world);
    }
    return true;
}
