#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// The display names and descriptions of the store's tabs and subtabs, by store tab id.
class StoreFrontTab final : public StaticRecord<StoreFrontTab> {
public:
    static constexpr std::string_view kGeneralSuffix = "_general";

    /// The tab name itself when no record names it.
    static std::string GetLocalizedName(std::string_view tabName);
    static std::string GetLocalizedSubTabName(std::string_view subTabName);
    static std::string GetLocalizedSubTabDesc(std::string_view subTabName);

    std::string localizedName() const;
    std::string localizedSubTabName() const;
    std::string localizedSubTabDesc() const;
};

} // namespace veldrane
