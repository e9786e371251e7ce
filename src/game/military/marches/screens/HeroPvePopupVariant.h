#pragma once

#include "base/Ref.h"

#include <optional>
#include <string>

namespace veldrane {

namespace rml {
class Document;
}
class WorldMapCombatObjects;
class WorldMapObjects;

/// What the hero's creature attack popup shows: the creature's title and picture, the attack streak, the march time
/// and the solo attack limit. Each looks its elements up by id in the given document.
namespace HeroPvePopupVariant {

std::string GetCreatureLevelStr(const WorldMapCombatObjects& wmco);
void SetCreatureStreakLevelText(const Ref<rml::Document>& document, int level);
/// The boost and the debuff are fractions: 0.25 is 25 %.
void SetMarchTimeAndBoost(const Ref<rml::Document>& document, double marchTime, double boost,
                          std::optional<double> debuff, double timeBeforeBoosts);
/// Renders a creature with a mesh into "image_xml"; the document keeps the release as its `unbind_func`.
void DisplayCreature(const Ref<rml::Document>& document, const WorldMapCombatObjects& combatObject);
void OnLoad(const Ref<rml::Document>& document);
/// Releases the creature's picture, once.
void OnUnload(const Ref<rml::Document>& document);
/// When the refill countdown ends it calls the document's own `setUpAttackLimitInfo`.
void setUpAttackLimitInfo(const Ref<rml::Document>& document, const WorldMapObjects& wmo);

} // namespace HeroPvePopupVariant

} // namespace veldrane
