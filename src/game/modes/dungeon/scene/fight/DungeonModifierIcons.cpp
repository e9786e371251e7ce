/*
 * Shows the buffs and debuffs of hero and monster as small documents, one for each icon. An update
 * closes the old icons of its side and builds new ones from the modifiers, all through
 * createBuffIcon, which files each in one of three lists. Those lists then serve to close, cover
 * and raise the icons. The consumable boost is also remembered apart from its icon, so that a
 * rebuild can tell a new or longer boost from the one already shown.
 */
#include "game/modes/dungeon/scene/fight/DungeonModifierIcons.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/ui/widgets/Popup.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane {
namespace {

constexpr std::string_view kBuffIconDocument = "dungeon_buffs_icon.rml";

/// Layout of the modifier icons, in "%" on tablets and "pt" on phones.
struct IconLayout {
    // heroColumnSpacing is the step upwards within a hero column, and horizontalSpacing the step
    // between columns and between the monster's icons.
    double heroColumnSpacing, heroBottom, monsterTop, horizontalSpacing;
    std::string_view unit;
};

IconLayout iconLayout() {
    if (DeviceConfig::isTablet())
        return {6.8, 30, 19, 9, "%"};
    return {29, 145, 90, 29, "pt"};
}

std::string inUnit(double value, std::string_view unit) {
    return Value(value).text() + std::string(unit);
}

bool isOpen(const Ref<rml::Document>& document) {
    return document && !document->IsUnloaded();
}

} // namespace

void DungeonModifierIcons::ClearModifierIcons(std::vector<Ref<rml::Document>>& icons) {
    for (const Ref<rml::Document>& icon : icons)
        if (isOpen(icon))
            icon->Close();
    icons.clear();
}

// The icon joins the given list as soon as it loads, so that clearing the list closes it even when
// no picture was found. An ability uid goes before an item uid, and a modifier with neither gets a
// warning and an icon without a picture set. Returns null only when the document does not load.
Ref<rml::Document> DungeonModifierIcons::createBuffIcon(const Fields& modifier, std::vector<Ref<rml::Document>>& icons,
                                                        std::function<void()> tapAction) {
    Value parameters = Value::map();
    if (tapAction)
        parameters.set("click_callback"_k, Value::function(std::move(tapAction)));
    const Ref<rml::Document> icon = _scene.loadDocument(kBuffIconDocument, parameters);
    if (!icon)
        return nullptr;
    icons.push_back(icon);
    // The full map covers the room, so an icon made meanwhile starts hidden.
    if (_scene.isFullMapShown())
        icon->Hide();
    // An icon that comes while the potion store is open goes under it, as the others do.
    if (_scene.potionStoreDocument() && !_scene.potionStoreDocument()->IsUnloaded())
        _scene.resetUiZOrder();
    const Ref<rml::Element> image = icon->GetElementById("inventory_icon");
    if (const std::optional<std::string> abilityUid = modifier.nonEmptyText("ability_uid"_k)) {
        const DungeonAbilityType* ability = DungeonAbilityType::GetByUID(*abilityUid);
        // The picture is taken from the ability's first level, whatever the modifier itself says.
        const std::optional<DungeonAbilityLevel> row = ability ? ability->getLevelData(1) : std::nullopt;
        if (row && image)
            image->SetAttribute("src", row->iconFilename());
        else if (!row)
            log::warning("Ability type not found for %s", *abilityUid);
    } else if (const std::optional<std::string> itemUid = modifier.nonEmptyText("item_uid"_k)) {
        const FavorItem* item = FavorItem::GetByUID(*itemUid);
        if (item && image) {
            std::string source = item->getImage();
            // The first two characters are swapped for "ed": "xx_potion.png" becomes
            // "ed_potion.png".
            source.replace(0, std::min<std::size_t>(2, source.size()), "ed");
            image->SetAttribute("src", source);
        } else if (!item) {
            log::warning("Item not found for: %s", *itemUid);
        }
    } else {
        log::warning("Missing information for modifier: %s", modifier.values().toString());
    }
    return icon;
}

void DungeonModifierIcons::updateHeroModifiers(const ExplorerCombatant::Modifiers& modifiers) {
    ClearModifierIcons(heroCombatModifierIcons);
    ClearModifierIcons(heroConsumableModifierIcons);
    const IconLayout layout = iconLayout();
    std::vector<const std::vector<Fields>*> columns{&modifiers.combatBuffs, &modifiers.combatDebuffs};
    // Empty columns at the front are dropped so that they leave no gap. On a tablet a boost, buffs
    // and debuffs stand at 0, 9 and 18; with debuffs alone they stand at 0.
    while (!columns.empty() && columns.front()->empty())
        columns.erase(columns.begin());
    double left = 0;
    hasConsumableBoost = false;
    if (!modifiers.itemBuffs.empty()) {
        createConsumableBuffIcon(modifiers.itemBuffs, left);
        left += layout.horizontalSpacing;
        hasConsumableBoost = true;
        DungeonScene::TryContextualTutorial();
    }
    for (const std::vector<Fields>* column : columns) {
        createModifierColumn(*column, layout.heroBottom, left);
        left += layout.horizontalSpacing;
    }
}

// Icons stack upwards from the given bottom: on a phone at 145, 174 and 203. One that fails to
// load still takes up its place.
void DungeonModifierIcons::createModifierColumn(const std::vector<Fields>& modifiers, double bottom, double left) {
    const IconLayout layout = iconLayout();
    for (const Fields& modifier : modifiers) {
        const Ref<rml::Document> icon = createBuffIcon(modifier, heroCombatModifierIcons, {});
        if (const Ref<rml::Element> body = icon ? icon->GetElementById("icon_body") : nullptr) {
            body->SetProperty("left", inUnit(left, layout.unit));
            body->SetProperty("bottom", inUnit(bottom, layout.unit));
        }
        bottom += layout.heroColumnSpacing;
    }
}

void DungeonModifierIcons::createConsumableBuffIcon(const std::vector<DungeonBoost>& boosts, double left) {
    if (boosts.empty())
        return;
    // However many boosts are active, the last in the list is the one that gets an icon.
    const DungeonBoost& boost = boosts.back();
    const IconLayout layout = iconLayout();
    const Ref<rml::Document> icon = createBuffIcon(
        Fields(Value{{"item_uid", boost.item_uid}, {"is_buff", true}, {"expire_move", boost.expire_move}}),
        heroConsumableModifierIcons, _scene.guard([this] { openBoostsPopup(); }));
    if (!icon)
        return;
    // Must come after the icon has joined its list, because the count is written to the first icon
    // found there.
    updateConsumableBoostIcons();
    if (const Ref<rml::Element> body = icon->GetElementById("icon_body")) {
        body->SetProperty("left", inUnit(left, layout.unit));
        body->SetProperty("bottom", inUnit(layout.heroBottom, layout.unit));
    }
    // Pings for another item or a later expiry: the same item going from move 40 to 55 pings, a
    // rebuild at 40 does not. With nothing remembered there is no ping, so the first boost appears
    // quietly unless noteChestOpened came before it.
    if (currentConsumableBuff &&
        (currentConsumableBuff->item_uid != boost.item_uid || boost.expire_move > currentConsumableBuff->expire_move))
        DungeonAbilityBar::PlayPingAnimation(icon->GetElementById("pulse_container"));
    currentConsumableBuff = ConsumableBuff{.item_uid = boost.item_uid, .expire_move = boost.expire_move};
}

// Buffs and debuffs share one row, buffs first. The new documents then need the scene's stacking
// order set again.
void DungeonModifierIcons::updateMonsterModifiers(const ExplorerCombatant::Modifiers& modifiers) {
    ClearModifierIcons(monsterBuffIcons);
    std::vector<Fields> row = modifiers.combatBuffs;
    row.insert(row.end(), modifiers.combatDebuffs.begin(), modifiers.combatDebuffs.end());
    createModifierRow(row);
    _scene.resetUiZOrder();
}

void DungeonModifierIcons::createModifierRow(const std::vector<Fields>& modifiers) {
    const IconLayout layout = iconLayout();
    double left = 0;
    for (const Fields& modifier : modifiers) {
        const Ref<rml::Document> icon = createBuffIcon(modifier, monsterBuffIcons, {});
        if (const Ref<rml::Element> body = icon ? icon->GetElementById("icon_body") : nullptr) {
            body->SetProperty("top", inUnit(layout.monsterTop, layout.unit));
            body->SetProperty("left", inUnit(left, layout.unit));
        }
        left += layout.horizontalSpacing;
    }
}

Ref<rml::Document> DungeonModifierIcons::getConsumableBoostIcon() const {
    return heroConsumableModifierIcons.empty() ? nullptr : heroConsumableModifierIcons.front();
}

// The number comes from the last used boost. Without an open icon or such a boost nothing is
// changed.
void DungeonModifierIcons::updateConsumableBoostIcons() {
    const Ref<rml::Document> icon = getConsumableBoostIcon();
    const std::optional<DungeonBoost> boost = DungeonBoosts::getLastUsedBoost();
    if (!isOpen(icon) || !boost)
        return;
    if (const Ref<rml::Element> count = icon->GetElementById("boost_count"))
        count->SetInnerText(comma_format(DungeonHero::getBoostRemainingMoves(*boost)));
}

// A tap during a fight is ignored, as is one after the boost has gone.
void DungeonModifierIcons::openBoostsPopup() {
    if (_scene.isInCombat())
        return;
    const std::optional<DungeonBoost> boost = DungeonBoosts::getLastUsedBoost();
    if (!boost)
        return;
    Popup::LoadModal("dungeon_item_found_popup.rml",
                     Value{{"drop", boost->item_uid}, {"item_count", 1}, {"item_recheck", true}});
}

// currentConsumableBuff is kept, so rebuilding the icons later does not ping for a boost that was
// already shown.
void DungeonModifierIcons::clearAll() {
    ClearModifierIcons(monsterBuffIcons);
    ClearModifierIcons(heroCombatModifierIcons);
    ClearModifierIcons(heroConsumableModifierIcons);
}

void DungeonModifierIcons::pullToFront() const {
    for (const std::vector<Ref<rml::Document>>* icons :
         {&heroCombatModifierIcons, &heroConsumableModifierIcons, &monsterBuffIcons})
        for (const Ref<rml::Document>& icon : *icons)
            if (isOpen(icon))
                icon->PullToFront();
}

void DungeonModifierIcons::setCovered(bool covered) {
    for (const std::vector<Ref<rml::Document>>* icons :
         {&heroCombatModifierIcons, &heroConsumableModifierIcons, &monsterBuffIcons})
        for (const Ref<rml::Document>& icon : *icons) {
            if (!isOpen(icon))
                continue;
            // Shown again without taking the focus, which would otherwise move to an icon as it
            // returns.
            if (covered)
                icon->Hide();
            else
                icon->Show(rml::FocusStyle::None);
        }
}

// Leaves a placeholder where no boost was seen yet. Its expire_move of -1 is below any real move
// count, so a first boost that comes from the chest pings.
void DungeonModifierIcons::noteChestOpened() {
    if (!currentConsumableBuff)
        currentConsumableBuff = ConsumableBuff{.item_uid = "", .expire_move = -1};
}

} // namespace veldrane
