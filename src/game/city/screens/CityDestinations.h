#pragma once

#include "game/app/GotoManager.h"

namespace veldrane {

/// Leads to the city scene and, for an action that the deployment knows, on to a control there.
class CityViewGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view LISTENERS[] = {"CityViewGotoDestination"};
    static constexpr const char* PAGENAME = "city_view_generic_name";
    static constexpr const char* DESC = "city_view_generic_desc";

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view uid) const override { return uid == LISTENERS[0]; }
    std::optional<Info> destinationInfo(std::string_view) const override { return Info{PAGENAME, DESC}; }
};

/// This deployment knows no action.
namespace CityViewGotoDestinationVariant {

struct NavData {
    std::string id;
    std::string direction;
};

inline std::optional<NavData> GetNavDataFromAction(std::string_view) {
    return std::nullopt;
}
inline std::optional<std::string> GetNavIdFromAction(std::string_view) {
    return std::nullopt;
}
inline bool OpenPopupByAction(std::string_view) {
    return false;
}

} // namespace CityViewGotoDestinationVariant

/// Opens the wall's screen when a burning wall stands in the player's way.
class CityWallFireGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view LISTENERS[] = {"CityWallNotOnFireRequirement"};
    static constexpr const char* PAGENAME = "city_wall_fire_goto_name";
    static constexpr const char* DESC = "city_wall_fire_goto_desc";

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view uid) const override;
    std::optional<Info> destinationInfo(std::string_view) const override { return Info{PAGENAME, DESC}; }
};

} // namespace veldrane
