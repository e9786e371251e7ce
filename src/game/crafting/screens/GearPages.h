/*
 * Names the documents of the gear pages and declares the call that binds each name to its
 * controller; a page is opened by pushing its name together with the parameters it reads.
 */
#pragma once

#include <string_view>

namespace veldrane::GearPages {

inline constexpr std::string_view kDetailsPage = "gear_details.rml";
inline constexpr std::string_view kImprovePage = "improve_gear.rml";
inline constexpr std::string_view kEnchantPage = "enchant_gear.rml";
inline constexpr std::string_view kHeroEquipmentList = "hero_equipment_list.rml";
inline constexpr std::string_view kGemViewer = "hero_equipment_gem_viewer_popup.rml";
inline constexpr std::string_view kSetDetails = "setbonus_setdetails_popup.rml";
inline constexpr std::string_view kEnchantersHall = "build_enchanters_hall_upgrade.rml";

void Register();

} // namespace veldrane::GearPages
