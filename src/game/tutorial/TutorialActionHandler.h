#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

namespace veldrane {

class Task;

/// Watches the player's recorded actions for the tutorial: it marks the requests of a slice, reports where the player
/// left or got stuck, uploads the tutorial's log when it fails, and pushes on a step that the player taps at in vain.
class TutorialActionHandler final : public Singleton<TutorialActionHandler> {
public:
    static constexpr int kNumTutorialStuckCount = 5;
    static constexpr int kNumNonTutorialStuckCount = 8;
    static constexpr int kSuspendSkipCount = 2;

    void init();

    /// Whether the latest records, past the newest `skip`, are `count` touches with only log lines between.
    static bool IsStuck(int count, int skip);
    /// As the game goes to the background.
    static void OnSuspend();
    /// After each touch that the city logs.
    static void advanceTutorialIfStuck();

private:
    Connections _connections;
    Ref<Task> _pendingRecovery;
};

} // namespace veldrane
