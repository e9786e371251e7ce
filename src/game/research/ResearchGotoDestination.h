#pragma once

#include "game/app/GotoManager.h"

namespace veldrane {

/// Leads to a research, a research tree, or by the generic uid to the academy.
class ResearchGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view kGenericUid = "ResearchGotoDestination";
    static constexpr std::string_view LISTENERS[] = {"Research", "ResearchCategory", kGenericUid};
    static constexpr std::string_view PAGENAME = "research_page_short_name";
    static constexpr std::string_view DESC = "research_page_generic_desc";
    static constexpr std::string_view BUILDING_UID = "building_c_urban_academy";

    /// The finish callback runs once the flow has started, not when it ends; never for an unknown uid.
    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view uid) const override;
    std::optional<Info> destinationInfo(std::string_view uid) const override;
};

} // namespace veldrane
