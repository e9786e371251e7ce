#pragma once

#include "base/Markup.h"
#include "base/Value.h"

#include <string>

namespace veldrane {

namespace rml {
class Element;
}

/// The markup pieces of the army troops popup; their fixed texts are text keys that the document translates.
namespace ArmiesViewTroopVariant {

Markup HeroRml(const std::string& heroName, int level);
Markup TroopTotalRml(const std::string& heading, const std::string& total);
Markup TroopTitleRml();

} // namespace ArmiesViewTroopVariant

/// The troops and traps given to an alliance rally, as a table inside a rally page.
namespace RallyTroopTable {

/// `units` maps unit id to count; without it the table stays empty.
void BuildTable(const Ref<rml::Element>& parent, const Value& units);

} // namespace RallyTroopTable

/// This deployment's settings of the army list cell.
namespace ArmiesTableViewCellVariant {

/// The list hides the go-to button of an army that is in another province.
inline constexpr bool HIDE_GOTO_OF_CROSS_PROVINCES = true;

void showProgressbarParticle(const Ref<rml::Element>& cell);
/// The list offers no attack-now button in the troops button's place.
void setAttackNow(const Ref<rml::Element>& troopsButton, bool attackNow, const std::string& armyKey, const Value& data,
                  const std::string& label);

} // namespace ArmiesTableViewCellVariant

namespace ArmiesViewTroop {

inline constexpr std::string_view kDocument = "armies_viewtroop_popup.rml";
void Register();

} // namespace ArmiesViewTroop

} // namespace veldrane
