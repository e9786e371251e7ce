/*
 * Declares the goto destination for the player's items, which is open to everyone and describes
 * itself with fixed text keys.
 */
#pragma once

#include "game/app/GotoManager.h"

namespace veldrane {

/// Leads to the player's own items in the item store.
class InventoryGotoDestination final : public GotoDestination {
public:
    // The go method compares against the first entry only, so a second name added here would need
    // handling there.
    static constexpr std::string_view LISTENERS[] = {"InventoryGotoDestination"};
    static constexpr const char* PAGENAME = "inventory_page_short_name";
    static constexpr const char* DESC = "inventory_page_generic_desc";

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view) const override { return true; }
    std::optional<Info> destinationInfo(std::string_view) const override { return Info{PAGENAME, DESC}; }
};

} // namespace veldrane
