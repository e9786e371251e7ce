#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Element;
}
class DocumentController;
class EmpireCraftItem;
class Hero;
class Subtree;

/// This deployment's answers to the hero equipment page's questions, and the page operations that touch its loadout
/// drop-down, its multi-hero buttons and the glow of a worn set.
namespace HeroEquipmentV3Variant {

/// The equip popups of a loadout offer its editing page.
inline constexpr bool showEditPreset = true;
inline bool shouldShowHeroScene() {
    return true;
}
inline bool shouldHighlightSkillButton() {
    return true;
}
inline Value formatValue(const Value& value) {
    return value;
}
inline void updateHeroLevelHud(DocumentController& /*document*/, const Hero& /*hero*/) {}

/// How one equipment slot is drawn in place of the common look.
struct SlotOverride {
    std::string_view cellImage;
    std::string_view cellClass;
    std::string_view logoKey;
    std::string_view emptySlotBgImage;
    std::string_view marginOverride;
};
/// Null for every slot but the weapon's.
const SlotOverride* slot_override_data(int equipmentSlotId);

Ref<rml::Element> getHeroPortraitElement(const Subtree& document);
void onToggleDropDown(DocumentController& document);
void showPresetElements(DocumentController& document);
void hidePresetElements(const Subtree& document);
void hideElementsForOtherHero(const Subtree& document);
void onload(DocumentController& document);
void onunload();
void onClickChangeHero();

/// The glow's look: none, tinted by the page, or that of a full or a partial set.
enum class GlowState { Off, Tinted, FullSet, PartialSet };
using GlowReset = std::function<void()>;
/// Colours for the page's background and the hero's effect; empty for none.
using GlowTint = std::function<std::vector<std::string>(const std::vector<Ref<EmpireCraftItem>>& items)>;
struct GlowHooks {
    /// Runs the reset that it is given.
    std::function<void(const GlowReset& reset)> hide;
    GlowTint tint;
    /// Runs the function that applies the tint.
    std::function<void(const std::vector<std::string>& tint, const GlowReset& apply)> show;
};
void showHeroGlow(DocumentController& document, int setLevel, const std::vector<Ref<EmpireCraftItem>>& items,
                  const GlowHooks& hooks);

} // namespace HeroEquipmentV3Variant

} // namespace veldrane
