#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

#include <optional>
#include <vector>

namespace veldrane {

struct OwnedWonder {
    int province_id = 0;
    std::optional<double> protection_end_time;
};

/// The player's membership of an alliance.
class AllianceController final : public Singleton<AllianceController> {
public:
    static constexpr std::string_view kAllianceUserKickedNotification = "AllianceUserKicked";
    static constexpr std::string_view kAllianceJoinedNotification = "AllianceJoined";
    static constexpr std::string_view kAllianceLeftNotification = "AllianceLeft";
    static constexpr std::string_view kAllianceCreatedNotification = "AllianceCreated";
    static constexpr std::string_view kAllianceDisbandedNotification = "AllianceDisbanded";

    /// 0 without an alliance.
    int getAllianceId() const {
        NOT_BUILT("AllianceController::getAllianceId");
        return 0;
    }
    bool hasAlliance() const { return getAllianceId() != 0; }
    /// The player's own; higher is more senior.
    std::optional<int> memberRank() const {
        NOT_BUILT("AllianceController::memberRank");
        return {};
    }
    std::vector<OwnedWonder> wonders_owned() const {
        NOT_BUILT("AllianceController::wonders_owned");
        return {};
    }
};

} // namespace veldrane
