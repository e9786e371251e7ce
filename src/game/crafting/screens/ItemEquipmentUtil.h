#pragma once

#include "base/Ref.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace veldrane {

class EmpireCraftItem;
class Hero;
namespace rml {
class Document;
}

/// A hero's gear slots: what a tap on one opens, and how item cells show augments and qualities.
namespace ItemEquipmentUtil {

/// The style class of each quality, from 1.
inline constexpr std::array<std::string_view, 6> qualities = {"color_common",     "color_uncommon", "color_rare",
                                                              "color_super_rare", "color_epic",     "color_legendary"};

using Callback = std::function<void()>;
/// Opens the list of the player's items that fit the slot, or the notice that it is locked or that none fits.
void SelectSlot(const Ref<Hero>& hero, int slotNumber, Callback equip = {}, Callback transfer = {},
                Callback onUnload = {});
/// Shows one item of a hero that the player does not own.
void SelectSlotOverride(const Hero& hero, const Ref<EmpireCraftItem>& item);

struct Corner {
    std::string classes;
    std::string image;
};
/// How many of the item's augment slots hold a gem.
Corner GetCornerIconRightStyling(const EmpireCraftItem& item);

} // namespace ItemEquipmentUtil

/// The hooks of the hero equipment list page.
namespace HeroEquipmentListVariant {

void selectStyleOn(int position, rml::Document& document);
void unselectStyleOn(int position, rml::Document& document);
std::string_view getItemBackground(bool equipped);
std::string_view getStatBackground(std::string_view stat);
inline void OnLoad(rml::Document&) {}
inline void Select(rml::Document&, const EmpireCraftItem&) {}
void GemsBtnClick(const Ref<EmpireCraftItem>& item);
bool ShouldShowGemBtn(const EmpireCraftItem& item);

} // namespace HeroEquipmentListVariant

} // namespace veldrane
