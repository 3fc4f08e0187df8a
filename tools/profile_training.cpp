// The training run of the profile-guided Release build: each bench scene
// stepped on the path the program uses, for a fixed count of updates, so the
// profile (and the code built from it) is the same on every build.

#include <initializer_list>

#include "bench/bench_scenes.h"

namespace {

constexpr int kUpdatesPerScene = 300;
/// As in the benchmark: the state is put back before the scene drifts away.
constexpr int kUpdatesPerRestore = 10;

void Train(CBenchScene scene) {
    CBenchWorld world(scene);
    for (int update = 0; update < kUpdatesPerScene; ++update) {
        if (update % kUpdatesPerRestore == 0) world.Restore();
        world.Update(CStepPath::kCulled);
    }
}

}  // namespace

int main() {
    for (CBenchScene scene : {CBenchScene::kStandingApart, CBenchScene::kWalking,
                              CBenchScene::kCloseContact, CBenchScene::kGrabHeld}) {
        Train(scene);
    }
    return 0;
}
