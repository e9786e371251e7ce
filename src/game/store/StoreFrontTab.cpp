/*
 * Turns tab and subtab ids into localised texts: the static functions find the record and its
 * methods localise the fields. Without a record a name falls back to the id, a description to
 * empty text.
 */
#include "game/store/StoreFrontTab.h"

#include "framework/engine/Localizator.h"

namespace veldrane {

namespace {

bool isGeneral(std::string_view name) {
    return name.ends_with(StoreFrontTab::kGeneralSuffix);
}

} // namespace

std::string StoreFrontTab::GetLocalizedName(std::string_view tabName) {
    const StoreFrontTab* tab = GetByUID(tabName);
    return tab ? tab->localizedName() : std::string(tabName);
}

std::string StoreFrontTab::GetLocalizedSubTabName(std::string_view subTabName) {
    // Told by the suffix before any lookup, so an id such as "gems_general" takes the common label
    // even if it has a record.
    if (isGeneral(subTabName))
        return localize("mt_sales_subtab_general");
    const StoreFrontTab* tab = GetByUID(subTabName);
    return tab ? tab->localizedSubTabName() : std::string(subTabName);
}

std::string StoreFrontTab::GetLocalizedSubTabDesc(std::string_view subTabName) {
    // The general subtab has no description.
    if (isGeneral(subTabName))
        return {};
    const StoreFrontTab* tab = GetByUID(subTabName);
    return tab ? tab->localizedSubTabDesc() : std::string();
}

std::string StoreFrontTab::localizedName() const {
    return localize(text("display_name"_k));
}

std::string StoreFrontTab::localizedSubTabName() const {
    return localize(text("sub_tab_name"_k));
}

std::string StoreFrontTab::localizedSubTabDesc() const {
    return localize(text("sub_tab_desc"_k));
}

} // namespace veldrane
