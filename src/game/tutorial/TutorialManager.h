#pragma once

#include "base/Runtime.h"
#include "framework/core/hooks/TutorialHooks.h"

namespace veldrane {

/// Runs the tutorial's slices.
class TutorialManager final : public Singleton<TutorialManager> {
public:
    static constexpr std::string_view kNotificationTutorialEnded = "TutorialManager.kNotificationTutorialEnded";

    static TutorialManager& getInstance() { return GetInstance(); }
    bool isActive() const { return TutorialHooks::GetInstance().isActive(); }
};

} // namespace veldrane
