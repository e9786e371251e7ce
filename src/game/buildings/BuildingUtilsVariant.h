#pragma once

#include <string_view>

namespace veldrane {
class Value;
}

/// This deployment's settings for buildings.
namespace veldrane::BuildingUtilsVariant {

/// How the new-building page or the upgrade page opens.
struct ConstructionPage {
    std::string_view document;
    bool asPopup = false;
    /// The view to bind to the document, if any.
    std::string_view viewName = {};
    /// Values to lay over the page's data.
    Value (*pageData)() = nullptr;
};
inline constexpr ConstructionPage NEW_BUILDING_PAGE{"build_new_building_page.rml"};
inline constexpr ConstructionPage UPGRADE_BUILDING_PAGE{"build_upgrade_page.rml"};
/// May open something in place of the new-building page, and then answers true.
inline constexpr bool (*HandleNewBuilding)(const Value& data) = nullptr;
inline constexpr std::string_view COMING_SOON_UIDS[] = {"building_u_officertrainingschool", "building_u_coreforge"};

/// Whether the client starts the productions that the server has not.
inline constexpr bool CHECK_PRODUCTION = false;
/// Whether an empty slot that takes only one kind shows a level plaque, and leads straight to that kind's page.
inline constexpr bool SHOW_BUILD_NEW_BUILDING = true;

inline constexpr bool LOAD_SHOW_INFO_AS_MODAL = false;
inline constexpr std::string_view BUILDING_INFO_BLACKLIST[] = {"building_u_dungeon", "building_u_cemetery",
                                                               "building_u_casino", "building_u_troop_promo_hall"};
/// These list their levels from the first, however high they are.
inline constexpr std::string_view USE_ORIGINAL_INFO_DISPLAY_LEVEL[] = {"building_c_urban_prison"};

inline constexpr std::string_view kInfoPage = "build_information_popup.rml";
inline constexpr std::string_view kResourceInfoPage = "resource_building_info_popup.rml";
inline constexpr std::string_view kDynamicInfoPage = "build_dynamic_information_popup.rml";

/// A kind with an information document of its own.
struct InfoEntry {
    std::string_view uid;
    std::string_view rml_name = {};
    /// Asked when there is no `rml_name`.
    std::string_view (*custom_doc)() = nullptr;
    /// The name is that of a view.
    bool mvc = false;
};
inline constexpr InfoEntry RML_TABLE[] = {
    {"building_c_rural_farm", kResourceInfoPage},           {"building_c_rural_logcamp", kResourceInfoPage},
    {"building_c_rural_quarry", kResourceInfoPage},         {"building_c_rural_mine", kResourceInfoPage},
    {"building_c_urban_livingquarters", kResourceInfoPage}, {"building_c_urban_waracademy", kDynamicInfoPage},
};

/// The ids of the elements that guided flows mark on a building's page. This deployment's pages offer none.
inline constexpr std::string_view MENU_ID_UPGRADE, MENU_ID_SPEED_UP, MENU_ID_INFO, MENU_ID_DESTROY, MENU_ID_CANCEL,
    MENU_ID_REPAIR, MENU_ID_EMPIRE_BUFFS, MENU_ID_TRAIN, MENU_ID_COLLECT, MENU_ID_CAMPAIGN, MENU_ID_RESEARCH,
    MENU_ID_INSTANT, MENU_ID_HERO, MENU_ID_GACHA, MENU_ID_INTEL, MENU_ID_REALM_ADV, MENU_ID_SKIN, MENU_ID_DEFENSE,
    MENU_ID_EVENT;

} // namespace veldrane::BuildingUtilsVariant
