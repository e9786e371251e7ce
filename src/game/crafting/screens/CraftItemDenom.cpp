/*
 * Dresses one icon component by looking up child elements by id and setting their classes, sources
 * and text. The Generate methods append a component to a parent; two of them pass it on to
 * SetupItem or SetupItemStub, while the empty frame is styled on the spot. SetupItem alone appends
 * to _craftItems and binds the tap, and the vector's order is what links a component's id, the
 * callback's argument and itemAt. The static methods keep no state, so they also work on
 * components that this object did not make.
 */
#include "game/crafting/screens/CraftItemDenom.h"

#include "framework/core/format/TimeFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/app/GlobalsVariant.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftUtils.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/GearBuff.h"
#include "game/crafting/screens/CraftVariant.h"
#include "game/crafting/screens/ItemEquipmentUtil.h"
#include "game/military/heroes/Hero.h"
#include "platform/rml/Element.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

// Gives null for a null component as well as for an unknown id, so the setters below skip an
// element that the template lacks.
Ref<rml::Element> child(const Ref<rml::Element>& component, std::string_view id) {
    return component ? component->GetElementById(id) : nullptr;
}

void setClass(const Ref<rml::Element>& component, std::string_view id, std::string_view name, bool on) {
    if (const Ref<rml::Element> element = child(component, id))
        element->SetClass(name, on);
}

void setSource(const Ref<rml::Element>& component, std::string_view id, std::string_view source) {
    if (const Ref<rml::Element> element = child(component, id))
        element->SetAttribute("src", source);
}

void setText(const Ref<rml::Element>& component, std::string_view id, std::string_view text) {
    if (const Ref<rml::Element> element = child(component, id))
        element->SetInnerText(text);
}

// The fourth slot's frame depends on the feature check alone, not on the item, which is why owned
// items and stubs share it.
void setStarSlotFrame(const Ref<rml::Element>& component) {
    setSource(component, "star_icon", CraftGem::isFourthGemSlotActive() ? "special_mod_slot.png" : "lock_icon.png");
}

} // namespace

// Null comes back only when no component could be appended. With a null item the appended
// component is returned as it is, without a position or a click handler.
Ref<rml::Element> CraftItemDenom::GenerateCraftItemComponent(const Ref<rml::Element>& parent,
                                                             const Ref<EmpireCraftItem>& item, const Hero* hero) {
    const Ref<rml::Element> component = parent ? parent->AppendChildFromComponent("craft_item_denom", true) : nullptr;
    return component ? SetupItem(component, item, hero) : nullptr;
}

// A stub goes through SetupItemStub, so it takes no position and size() stays the same.
Ref<rml::Element> CraftItemDenom::GenerateItemStub(const Ref<rml::Element>& parent, const StaticData& item,
                                                   bool active) {
    const Ref<rml::Element> component = parent ? parent->AppendChildFromComponent("craft_item_denom", true) : nullptr;
    return component ? SetupItemStub(component, item, active) : nullptr;
}

Ref<rml::Element> CraftItemDenom::GenerateEmptyFrame(const Ref<rml::Element>& parent) {
    const Ref<rml::Element> component = parent ? parent->AppendChildFromComponent("craft_item_denom", true) : nullptr;
    if (!component)
        return nullptr;
    setClass(component, "craft_item_denom", "craft_item_empty", true);
    for (const std::string_view id :
         {"item_img", "gem_bg", "corner_icon_right", "corner_icon_left", "breakable_timer_display"})
        setClass(component, id, "hide", true);
    if (const Ref<rml::Element> bg = child(component, "bg")) {
        // SetClassNames replaces the whole class list, so whatever look the template gave the
        // background is dropped before the empty slot image goes in.
        bg->SetClassNames("empty_bg");
        bg->SetAttribute("src", CraftVariant::EMPTY_SLOT_IMG_SRC);
    }
    return component;
}

Ref<rml::Element> CraftItemDenom::SetupItem(const Ref<rml::Element>& component, const Ref<EmpireCraftItem>& item,
                                            const Hero* hero) {
    // A null item leaves before the push, so it uses up no position.
    if (!component || !item)
        return component;
    // The position is the size after the push: the first item gets 1 and itemAt(1) reads index 0.
    // Entries are not removed or reordered here, so positions handed out earlier stay valid.
    // Setting up the same item again gives it a further position.
    _craftItems.push_back(item);
    const int position = static_cast<int>(_craftItems.size());
    // The handler holds its own copy of the callback and the position, so a tap does not reach
    // back into this object.
    if (_callback)
        component->BindEvent("click", [callback = _callback, position](rml::Event&) { callback(position); });
    component->SetAttribute("id", std::to_string(position));

    // With hero slots, equipped narrows to "worn by the hero being shown"; without a hero the
    // wearer's id is compared with 0. The avatar step at the end relies on this narrowed value
    // differing from item->isEquipped().
    bool equipped = item->isEquipped();
    if constexpr (GlobalsVariant::kUseHeroSlots)
        equipped = equipped && item->equip_hero() == (hero ? hero->id() : 0);
    setSource(component, "bg", HeroEquipmentListVariant::getItemBackground(equipped));
    setClass(component, "equip_icon", "hide", !equipped);

    // Relics and cores share the timer art and its display; for other items the source is cleared
    // and both elements are hidden.
    const bool timed = item->isRelic() || item->isCore();
    setSource(component, "breakable_art", timed ? item->getIcon() : "");
    setClass(component, "breakable_art", "hidden", !timed);
    setClass(component, "breakable_timer_display", "hidden", !timed);

    // An empty image name stands for no enchantment and hides the left corner.
    const std::string enchantment = item->getEnchantmentLevelImage();
    setSource(component, "corner_icon_left", enchantment);
    setClass(component, "corner_icon_left", "hidden", enchantment.empty());
    setClass(component, "core_front_bg", "hidden", !item->isCore());
    setSource(component, "item_logo", item->getLogo());
    setSource(component, "item_img", item->getImage());
    setSource(component, "quality_bg", CraftUtils::qualityBackgroundForResource(item.get()));

    // The label is bad or good, not both: for equip level 15, a hero of level 12 gives bad and one
    // of level 15 gives good. Without a hero, or with a level of 0 or less, neither is set and the
    // label is hidden.
    const int equipLevel = item->integer("equip_level"_k);
    if (const Ref<rml::Element> label = child(component, "level_label")) {
        label->SetClass("bad", hero && equipLevel > 0 && hero->getLevel() < equipLevel);
        label->SetClass("good", hero && equipLevel > 0 && hero->getLevel() >= equipLevel);
        label->SetClass("hide", !hero || equipLevel <= 0);
    }
    setText(component, "level_val",
            localize("hero_equipment_level_text", {{"level", equipLevel > 0 ? Value(equipLevel) : Value("")}}));

    // The classes are replaced as a whole, so any state class for this corner has to come from
    // GetCornerStyling.
    const Corner corner = GetCornerStyling(*item);
    if (const Ref<rml::Element> right = child(component, "corner_icon_right")) {
        right->SetClassNames(corner.classes);
        right->SetAttribute("src", corner.image);
    }
    SetStars(component, item.get());

    // Slots count from 1, and the last one is visited only while the fourth slot feature is
    // active.
    const int highest = CraftGem::isFourthGemSlotActive() ? CraftGem::kMaxGemSlots : CraftGem::kMaxGemSlots - 1;
    const bool slotBonus = GameFeatureProvince::isActive("GearSlotUnlockBonus");
    for (int slot = 1; slot <= highest; ++slot) {
        const auto found = item->gems().find(slot);
        const CraftGem* gem = found == item->gems().end() ? nullptr : found->second;
        const Ref<rml::Element> gemElement = child(component, "gem" + std::to_string(slot));
        if (gemElement) {
            // A gem without an image of its own shows the empty slot picture. The source is left
            // alone when there is no gem, since the element is then hidden, unless the lock step
            // below shows it again.
            if (gem)
                gemElement->SetAttribute("src", gem->getImage().empty() ? "empty_slot.png" : gem->getImage());
            gemElement->SetClass("hidden", !gem);
        }
        // While the bonus feature is active, a slot that holds a gem counts as unlocked without
        // asking isGemSlotUnlocked; an empty slot still has to pass that test.
        const bool locked = !(slotBonus && gem) && !item->isGemSlotUnlocked(slot, hero);
        setClass(component, "gem_container_" + std::to_string(slot), "locked", locked);
        // Must follow the hiding above: a locked slot without a gem was just hidden, and this
        // brings its image element back.
        if (locked && gemElement)
            gemElement->SetClass("hidden", false);
    }
    setStarSlotFrame(component);

    // The portrait appears when the item is worn but not by the hero shown: worn by hero 7 while
    // hero 3 is shown, equipped is false, isEquipped() is true, and hero 7's picture is set.
    if (const Ref<rml::Element> avatar = child(component, "hero_avatar_container")) {
        const bool otherHero = GlobalsVariant::kUseHeroSlots && equipped == false && item->isEquipped() &&
                               (!hero || item->equip_hero() != hero->id());
        avatar->SetClass("hide", !otherHero);
        if (otherHero)
            setSource(component, "hero_avatar", item->getEquipHeroProfileImage());
    }
    return component;
}

// Fills the look from static data alone. A core takes its picture from its output and always shows
// the timer art; anything else is treated as a recipe, which shows that art only when it is a
// relic.
Ref<rml::Element> CraftItemDenom::SetupItemStub(const Ref<rml::Element>& component, const StaticData& item,
                                                bool active) {
    if (!component)
        return component;
    std::string art;
    std::string timer;
    bool showDuration = false;
    std::string background;
    if (Craft::isCore(&item)) {
        art = item.text("output_image"_k);
        timer = "coreforge_timer.png";
        showDuration = true;
        if (const CraftCore* core = item.as<CraftCore>())
            background = core->getBackgroundImage().value_or("");
    } else {
        art = item.text("image"_k);
        timer = "breakable_icon.png";
        // The item may turn out not to be a recipe, in which case the background stays empty.
        const CraftRecipe* recipe = item.as<CraftRecipe>();
        showDuration = CraftRecipe::isRecipeRelic(recipe);
        background = recipe ? recipe->getBackgroundImage(CraftUtils::kLegendaryQualityId) : std::string();
    }
    setClass(component, "disabled", "disabled_item", !active);
    setClass(component, "breakable_art", "hide", !showDuration);
    setSource(component, "breakable_art", timer);
    setSource(component, "item_img", art);
    setSource(component, "quality_bg", background);
    setSource(component, "bg", CraftVariant::EMPTY_SLOT_IMG_SRC);
    setStarSlotFrame(component);
    return component;
}

// A given value wins over the item, even when it is 0, which hides the badge of an item that has
// stars. With neither value nor item the count is 0.
void CraftItemDenom::SetStars(const Ref<rml::Element>& component, const EmpireCraftItem* item,
                              std::optional<int> value) {
    const Ref<rml::Element> badge = child(component, "star_level_icon");
    if (!badge)
        return;
    const int stars = value.value_or(item ? item->getStarLevel() : 0);
    badge->SetClass("hide", stars <= 0);
    setText(component, "star_level", stars > 0 ? std::to_string(stars) : "");
}

void CraftItemDenom::HideGemFrame(const Ref<rml::Element>& component) {
    setClass(component, "gem_bg", "hide", true);
    setClass(component, "square", "map_square_nogem", true);
}

CraftItemDenom::Corner CraftItemDenom::GetCornerStyling(const EmpireCraftItem& item) {
    const ItemEquipmentUtil::Corner corner = ItemEquipmentUtil::GetCornerIconRightStyling(item);
    return {corner.classes, corner.image};
}

// Draws one moment of the countdown and schedules nothing itself. A missing item, a missing buff
// and an expired buff all end as a remaining time of 0 and take the hiding branch.
void CraftItemDenom::SetBuffTimer(const Ref<rml::Element>& element, const EmpireCraftItem* item) {
    const Ref<rml::Element> container = child(element, "buff_timer_container");
    if (!container)
        return;
    const Ref<EmpireCraftItemBuff> buff = item ? item->getBuff() : nullptr;
    const double remaining = buff ? buff->getTimeRemaining() : 0;
    const Ref<rml::Element> square = child(element, "square");
    if (remaining <= 0) {
        container->SetClass("hide", true);
        if (square)
            square->StopParticleEffect();
        return;
    }
    container->SetClass("hide", false);
    setText(element, "buff_timer", TimeFormatter::FormatTimerShort(remaining));
    const std::optional<std::string> effect = buff->getEffect();
    // buff cannot be null here, because remaining is above 0. The file name is compared first so
    // that a refresh with the same effect does not restart the particles.
    if (square && effect && !effect->empty() && square->GetProperty("particle-effect-filename") != *effect) {
        square->StopParticleEffect();
        square->SetProperty("particle-effect-filename", *effect);
        square->StartParticleEffect();
    }
}

// Positions below 1 are refused before the cast to an unsigned type, where a negative number would
// become a huge index.
Ref<EmpireCraftItem> CraftItemDenom::itemAt(int position) const {
    if (position < 1 || static_cast<std::size_t>(position) > _craftItems.size())
        return nullptr;
    return _craftItems[static_cast<std::size_t>(position) - 1];
}

} // namespace veldrane
