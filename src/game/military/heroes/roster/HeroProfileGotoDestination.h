#pragma once

#include "game/app/GotoManager.h"

#include <optional>
#include <string>

namespace veldrane {

/// Leads to the current hero's page, from whichever scene, through the city.
class HeroProfileGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view LISTENERS[] = {"HeroProfileGotoDestination"};
    static constexpr const char* PAGENAME = "hero_profile_generic_name";
    static constexpr const char* DESC = "hero_profile_generic_desc";

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view uid) const override { return uid == LISTENERS[0]; }
    std::optional<Info> destinationInfo(std::string_view) const override { return Info{PAGENAME, DESC}; }
};

/// This deployment leads to no button of the hero page.
namespace HeroProfileGotoDestinationVariant {

inline std::optional<std::string> GetNavIdFromAction(std::string_view) {
    return std::nullopt;
}

} // namespace HeroProfileGotoDestinationVariant

} // namespace veldrane
