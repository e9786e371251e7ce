#pragma once

#include "game/app/GotoManager.h"

namespace veldrane {

namespace rml {
class Document;
}

/// The ways into the gold store: every one ends in `OpenGoldStore`.
class SalesGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view kUid = "SalesGotoDestination";
    static constexpr std::string_view LISTENERS[] = {kUid};
    static constexpr std::string_view PAGENAME = "store_page_short_name";
    static constexpr std::string_view DESC = "store_page_general_desc";
    static constexpr bool ALWAYS_QUERY = true;
    static constexpr std::string_view kRemoveBadgeNotification = "RemoveGoldButtonBadgeNotification";

    /// The page; empty when the store was the active scene already. Only `referrer` of the parameters is read here.
    static Ref<rml::Document> OpenGoldStore(const Value& params);

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view) const override { return true; }
    std::optional<Info> destinationInfo(std::string_view uid) const override;
};

} // namespace veldrane
