#pragma once

#include "base/Runtime.h"

namespace veldrane {

namespace platform {
class ZRTimer;
}

/// Fetches the contextual tutorial slices, once a run, retrying a failed fetch a few times.
class TutorialDownloadManager final : public Singleton<TutorialDownloadManager>, public Object {
public:
    static constexpr int kCategoryAllSlices = 0;
    static constexpr int kCategoryFTESlices = 1;
    static constexpr int kCategoryContextual = 2;
    static constexpr int kAttemptLimit = 10;
    static constexpr double kRetryDelay = 3;

    static TutorialDownloadManager& getInstance() { return GetInstance(); }
    void init() override { resetData(); }

    /// Once a run, and not while tutorials are switched off.
    void syncContextual();
    void resetData();

private:
    void attempt();

    int _attempts = 0;
    bool _contextualSynced = false;
    bool _requesting = false;
    Ref<platform::ZRTimer> _retry;
};

} // namespace veldrane
