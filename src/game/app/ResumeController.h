#pragma once

#include "base/Runtime.h"

#include <string_view>

namespace veldrane {

class ResumeController final : public Singleton<ResumeController> {
public:
    /// Posted once the records have been fetched again after a resume.
    static constexpr std::string_view kSyncCompleteNotif = "ResumeController.kSyncCompleteNotif";

    /// From the moment that the game leaves the foreground until it has resumed.
    bool isPaused() const { return _paused; }

private:
    bool _paused = false;
};

} // namespace veldrane
