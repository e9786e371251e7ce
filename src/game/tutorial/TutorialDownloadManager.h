#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

namespace veldrane {

/// Fetches the contextual tutorial slices.
class TutorialDownloadManager final : public Singleton<TutorialDownloadManager> {
public:
    static TutorialDownloadManager& getInstance() { return GetInstance(); }
    /// Once a run, and not while tutorials are switched off.
    void syncContextual() { NOT_BUILT("TutorialDownloadManager::syncContextual"); }
};

} // namespace veldrane
