#pragma once

#include <string_view>

namespace veldrane {

class ResumeController {
public:
    /// Posted once the records have been fetched again after a resume.
    static constexpr std::string_view kSyncCompleteNotif = "ResumeController.kSyncCompleteNotif";
};

} // namespace veldrane
