/*
 * Shows the player's gear and handles improving, enchanting, buffing, disenchanting, equipping and
 * gemming it, along with a set popup and the enchanters hall. The details, improve and enchant
 * pages keep no item: itemOf finds it from the slot_id parameter at each use, and the details page
 * hands that slot_id on to the other two. A listener on EmpireCraftItem calls refresh, which
 * redraws the page from the current state or closes it when the item is gone. Upgrades and gem
 * changes go out as "craft" requests, and their effect on the item appears through those
 * listeners.
 */
#include "game/crafting/screens/GearPages.h"

#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/utils/BonusText.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/GearBuff.h"
#include "game/crafting/SetGearLevelManager.h"
#include "game/crafting/screens/CraftItemDenom.h"
#include "game/crafting/screens/CraftUIHelper.h"
#include "game/crafting/screens/EnchantersHall.h"
#include "game/crafting/screens/GearSetBadge.h"
#include "game/crafting/screens/ItemEquipmentUtil.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroController.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/requirements/Requirements.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"

#include <algorithm>
#include <cmath>

namespace veldrane::GearPages {

namespace {

/// One row for each stat, with its value now and after the change; with no change, its value alone.
Markup benefitRows(const CountMap& current, const CountMap& next) {
    // Stats without a change are passed on as the next values: current {a: 5} and next {} become
    // current {} and next {a: 5}, so nowText is empty and the value is drawn through thenText. The
    // inner call cannot recurse again, because its current map is empty. Two empty maps give no
    // rows.
    if (next.empty() && !current.empty())
        return benefitRows({}, current);
    Markup rows;
    // Merges the uids of both maps, so a stat found in just one of them still gets a row and a
    // stat found in both gets a single one. Rows come out in uid order.
    std::set<std::string, std::less<>> uids;
    for (const auto& [uid, value] : current)
        uids.insert(uid);
    for (const auto& [uid, value] : next)
        uids.insert(uid);
    for (const std::string& uid : uids) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus)
            continue;
        const auto now = current.find(uid);
        const auto then = next.find(uid);
        const std::string nowText = now == current.end() ? std::string() : localizeBonusByUID(now->second, uid);
        // A stat missing from next repeats its present value. With current {a: 5, b: 2} and next
        // {a: 8}, a goes from 5 to 8 while b shows 2 on both sides.
        const std::string thenText =
            then == next.end() ? nowText : ImproveGearVariant::GetNewBenefitsDifferentValue(then->second, uid);
        rows += ImproveGearVariant::GetBenefitsRml(localize(bonus->name()), "", nowText, "", thenText, bonus->icon());
    }
    return rows;
}

// A cost can name a currency or a static record. The currency is tried first and wins if both
// exist. A uid known to neither still gets its row, with the raw uid as the name and no image, so
// that no cost drops out of the list.
Markup priceRows(const CountMap& costs) {
    Markup rows;
    for (const auto& [uid, amount] : costs) {
        const StaticData* item = StaticData::FetchByUID(uid);
        const IDisplayable* currency = Currency::GetByUID(uid);
        const std::string image = currency ? currency->text("image"_k) : item ? item->getImage() : std::string();
        const std::string name = currency ? localize(currency->text("name"_k)) : item ? localize(item->getName()) : uid;
        rows +=
            markup("<div class='row'><img class='icon tiny' src='{}'/><div class='grow' donttranslate='true'>{}</div>"
                   "<div class='bold' donttranslate='true'>{}</div></div>",
                   image, name, comma_format(amount));
    }
    return rows;
}

// Looked up anew on each call, so a page follows what the slot holds now. The result can be null
// once the item is gone, which is why the callers test it before use.
Ref<EmpireCraftItem> itemOf(const DocumentController& page) {
    return EmpireCraftItem::Get(std::to_string(page.param("slot_id"_k).integer()));
}

/// One piece of gear: its stats and gems, and the upgrades it can take.
class DetailsPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("gear_details_title"); });
        closeOnClick("close");
        onClick("improve_btn", [this] { pushDocument(kImprovePage, {{"slot_id", param("slot_id"_k)}}); });
        onClick("enchant_btn", [this] { pushDocument(kEnchantPage, {{"slot_id", param("slot_id"_k)}}); });
        onClick("gems_btn", [this] {
            if (const Ref<EmpireCraftItem> item = itemOf(*this))
                HeroEquipmentListVariant::GemsBtnClick(item);
        });
        onClick("set_btn", [this] {
            if (const Ref<EmpireCraftItem> item = itemOf(*this))
                Craft::setDetailsClicked(item->item_id(), item->craft_type());
        });
        onClick("disenchant_btn", [this] { disenchant(); });
        publish("applyBuffTapped", [this](int buffId) { applyBuff(buffId); });
        // An item change redraws the whole page and a buff change just the buff panel. The timer
        // covers the two countdowns, which move on without any event.
        listenTo<EmpireCraftItem>([this] { refresh(); });
        listenTo<EmpireCraftItemBuff>([this] { refreshBuffs(); });
        every(1, [this] {
            refreshBuffTimer();
            refreshLife();
        });
        refresh();
    }

    void refresh() {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        // The item listener lands here too, so a piece that disappears while its page is open
        // closes the page.
        if (!item || item->quality() < 0)
            return close();
        setText("item_name", item->getName());
        setText("item_quality", item->getQualityTypeName());
        setLocalizedText("item_desc", item->getDescription());
        refreshLife();
        // The icon is emptied and the helper replaced before the cell is generated, because
        // generating adds a cell to the element: without this, each refresh would leave one more
        // icon beside the old one.
        if (const Ref<rml::Element> icon = find("icon")) {
            icon->SetInnerRML(Markup());
            _denom = CraftItemDenom();
            _denom.GenerateCraftItemComponent(icon, item);
        }
        setMarkup("stats", benefitRows(item->getResolvedStats(), {}));
        setVisible("improve_btn", item->canImprove());
        setVisible("enchant_btn", item->isEnchantable());
        setVisible("disenchant_btn", item->isDisenchantable());
        // The player's own piece always opens its gem slots, so that empty ones can be filled.
        setVisible("gems_btn", true);
        setVisible("set_btn", CraftSet::getSetBy(item->item_id(), item->craft_type()) != nullptr);
        refreshBuffs();
    }

    /// The buffs that the item's type takes at their unlocked level, and the one it carries now.
    void refreshBuffs() {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        // The null test has to come first, as the two tests after it use the item.
        const bool buffable = item && item->quality() >= 0 && GearBuff::CanBuff(*item);
        setVisible("buffs_panel", buffable);
        if (!buffable)
            return;
        Markup rows;
        const std::string type = item->getType();
        for (const GearBuff* buff : GearBuff::GetAll()) {
            // A buff with no unlocked level is skipped, since the benefits, duration and costs
            // below are those of that level.
            if (!buff->matchesSlotType(type) || !buff->getUnlockedLevel().exists())
                continue;
            std::string stats;
            for (const auto& [uid, value] : buff->getUnlockedBenefits())
                stats += localizeBonusByUID(value, uid, true) + " ";
            // A limit of 0 or less means that there is none, and no count is shown. The count
            // leaves out this piece: with a limit of 3 and the buff active on this piece and two
            // others, the text gets 2 and 3.
            const int limit = buff->getEnchantmentLimit();
            const std::string held =
                limit > 0 ? localize("gear_buff_held",
                                     {{"count", static_cast<double>(heldElsewhere(*buff, *item))}, {"limit", limit}})
                          : std::string();
            // The button's element id is built from the buff id, such as buff_apply_7 for buff 7.
            // applyBuff builds the same string for waitRequest, so the two must change together.
            // The handler name must likewise match the one published in onLoad.
            rows += markup("<div id='buff_{}' class='row'><div class='grow'>"
                           "<div class='bold' donttranslate='true'>{}</div>"
                           "<div class='small green_text' donttranslate='true'>{}</div>"
                           "<div class='small muted' donttranslate='true'>{} {}</div></div>"
                           "<div class='vbox'>{}<div id='buff_apply_{}' class='button small primary' onclick='{}'>"
                           "gear_buff_apply_btn</div></div></div>",
                           buff->id(), localize(buff->getDisplayName()), stats,
                           TimeFormatter::FormatTimerShort(buff->getUnlockedDuration()), held,
                           priceRows(buff->getUnlockedApplicationCosts()), buff->id(),
                           scriptHandler("applyBuffTapped", buff->id()));
        }
        setMarkup("buffs", rows);
        refreshBuffTimer();
    }

    /// Timed gear breaks when its time is up: how long this piece has left.
    void refreshLife() {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        // A missing item counts as 0, the same as a piece with no breaking time, and hides the
        // line.
        const double breaks = item ? item->number("self_destruct_ts"_k) : 0;
        setVisible("item_breaks", breaks > 0);
        // The time left is held at 0 once the moment has passed: with breaks at 1000, a server
        // time of 940 shows 60 and one of 1010 shows 0, not -10.
        if (breaks > 0)
            setLocalizedText("item_breaks", "gear_breaks_in",
                             {{"time", TimeFormatter::FormatTimerShort(std::max(0.0, breaks - serverTime()))}});
    }

    // Runs from the timer as well as from refreshBuffs, so the line disappears at the next tick
    // after isActive turns false, without waiting for a buff event.
    void refreshBuffTimer() {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        const Ref<EmpireCraftItemBuff> buff = item ? item->getBuff() : nullptr;
        const bool running = buff && buff->isActive();
        setVisible("buff_active", running);
        if (running)
            setLocalizedText("buff_active", "gear_buff_running",
                             {{"name", localize(buff->getDisplayName().value_or(""))},
                              {"time", TimeFormatter::FormatTimerShort(buff->getTimeRemaining())}});
    }

    /// How many other pieces hold the buff now, against its limit.
    static int heldElsewhere(const GearBuff& buff, const EmpireCraftItem& item) {
        // Buffs that are no longer active free their place. The item's own buff is left out, so
        // that a piece which already holds the buff does not block its own renewal.
        int held = 0;
        for (const Ref<EmpireCraftItemBuff>& applied : buff.getSortedEmpireCraftItemBuffInstances())
            held += applied->isActive() && applied->slot_id() != item.slot_id() ? 1 : 0;
        return held;
    }

    void applyBuff(int buffId) {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        const GearBuff* buff = GearBuff::Get(buffId);
        if (!item || !buff)
            return;
        // The apply button stays enabled at the limit, and the tap is answered with a popup
        // instead of a request. With a limit of 2, two other active pieces stop it, while one
        // other piece plus this one passes, because heldElsewhere then returns 1.
        const int limit = buff->getEnchantmentLimit();
        if (limit > 0 && heldElsewhere(*buff, *item) >= limit)
            return CraftUIHelper::ShowOKPopup("gear_buff_limit_title", "gear_buff_limit_reached");
        waitRequest("buff_apply_" + std::to_string(buffId),
                    {.controller = "craft",
                     .action = "apply_gear_buff",
                     .params = {{"slot_id", item->slot_id()}, {"gear_buff_id", buffId}}});
    }

    void disenchant() {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        if (!item || !item->isDisenchantable())
            return;
        // The two bonuses multiply instead of adding up, and rounding down happens once, at the
        // end: a base of 105 with bonuses of 0.1 and 0.2 gives 105 * 1.1 * 1.2 = 138.6, shown as
        // 138. The figure serves the dialog alone and is not part of the request.
        const double returned =
            std::floor(item->getBaseDisenchantValue() * (1 + EmpireCraftItem::getDisenchantBonus()) *
                       (1 + EmpireCraftItem::getDisenchantBonusEfficiency()));
        CommonPopups::Confirm(
            {.title = "gear_disenchant_title",
             .content = {"gear_disenchant_desc", {{"name", item->getName()}, {"count", comma_format(returned)}}},
             .ok_func = guard([this, slot = item->slot_id()] {
                 // Sends the slot_id that was read when the dialog opened, with no new lookup, so
                 // the request concerns the piece that the dialog named.
                 netRequest({.controller = "craft", .action = "disenchant_item", .params = {{"slot_id", slot}}});
             })});
    }

    CraftItemDenom _denom;
};

/// Raises an item's quality, or its stars at the top quality, by as many steps as the player can pay for at once.
class ImprovePage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("improve_gear_title"); });
        closeOnClick("close");
        onClick("improve_btn", [this] { improve(); });
        // Once an improvement changes the item, this works out the possible steps afresh, so the
        // player can go on improving without leaving the page.
        listenTo<EmpireCraftItem>([this] { refresh(); });
        refresh();
        ImproveGearVariant::Onload(*this);
    }

    void refresh() {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        if (!item)
            return close();
        const EmpireCraftItem::MultiLevel run = item->getMaxAvailableImprovementInfo();
        // When the run offers no steps, _steps falls back to 1, so that the page still previews
        // the next improvement and its price while the button stays off.
        _steps = run.steps.value_or(1);
        ImproveGearVariant::DisplayHeaderName(*this, *item, _steps);
        // The two kinds of upgrade report their gains differently. For quality, getNextBenefits
        // gives the complete new values. For stars, getNextImprovementBenefits gives the gain
        // alone, which is added to the resolved stats: 100 now and a gain of 15 make 115.
        const bool byQuality = item->canImproveQuality();
        const CountMap next = byQuality ? item->getNextBenefits(_steps) : item->getResolvedStats();
        CountMap nextStats = next;
        // Gear at its last star has no step left to add.
        if (!byQuality && _steps >= 1)
            Counts::accumulate(nextStats, item->getNextImprovementBenefits(_steps));
        // Gear with nothing left to gain shows what it gives now, with no step towards a value it cannot reach.
        setMarkup("benefits", item->canImprove() ? benefitRows(item->getBenefits(), nextStats)
                                                 : benefitRows(item->getResolvedStats(), {}));
        // Shows the price of the whole run if there is one. Without steps, each of the two maps
        // falls back on its own to the price of a single improvement. An empty map in a run that
        // has steps is kept, because that run needs nothing of the kind.
        const CountMap resources = run.steps || !run.resources.empty() ? run.resources : item->getImprovementCosts();
        const CountMap items = run.steps || !run.items.empty() ? run.items : item->getImprovementRequirements();
        ImproveGearVariant::LoadCost(Requirements::CheckResourceCostsAndRequirements(resources, items), *this);
        setMarkup("costs", priceRows(Counts::accumulated(resources, items)));
        setLocalizedText("steps", "improve_gear_steps", {{"count", _steps}});
        showStarLevels(*item, byQuality);
        // Tests run.steps and not _steps, which is 1 even when no step is on offer.
        setEnabled("improve_btn", run.steps.has_value());
        if (!item->canImprove())
            ImproveGearVariant::disableUI(*this);
    }

    /// Gear past its last quality climbs by stars: what each star gives, those already reached marked.
    void showStarLevels(const EmpireCraftItem& item, bool byQuality) {
        // While quality can still rise the map stays empty, which hides the panel and clears its
        // rows. The int key puts the stars in rising order.
        const std::map<int, CountMap> levels =
            byQuality ? std::map<int, CountMap>() : item.getAllImprovementBenefitLevels();
        setVisible("star_levels_panel", !levels.empty());
        Markup rows;
        for (const auto& [star, benefits] : levels) {
            Markup lines;
            for (const auto& [uid, value] : benefits) {
                if (const NamedBonus* bonus = NamedBonus::GetByUID(uid))
                    lines += markup("<span class='star_level_bonus'>{} {}</span>", localize(bonus->name()),
                                    localizeBonusByUID(value, uid));
            }
            // Marks the stars up to and including the current one: at star level 3, rows 1 to 3
            // get the class and row 4 does not. The text begins with a space because it is joined
            // directly to the class name before it.
            rows +=
                markup("<div id='star_level_{}' class='star_level hbox spread{}'><span class='bold'>{}</span>{}</div>",
                       star, star <= item.getStarLevel() ? " reached" : "",
                       localize("improve_gear_star_level", {{"level", star}}), lines);
        }
        setMarkup("star_levels", rows);
    }

    void improve() {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        // Asks again whether a step is possible, since the player's stock may have changed after
        // the last redraw. The count sent is still _steps, the number that the page has shown.
        if (!item || !item->getMaxAvailableImprovementInfo().steps)
            return;
        waitRequest("improve_btn", {.controller = "craft",
                                    .action = "improve_item",
                                    .params = {{"slot_id", item->slot_id()}, {"count", _steps}}});
    }

    // How many improvements one tap asks for. refresh sets it and improve reads it.
    int _steps = 1;
};

/// Raises an item's enchantment level by as many levels as the hall and the player's stock allow at once.
class EnchantPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("enchant_gear_title"); });
        closeOnClick("close");
        onClick("enchant_btn", [this] { enchant(); });
        listenTo<EmpireCraftItem>([this] { refresh(); });
        refresh();
    }

    void refresh() {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        if (!item)
            return close();
        const EmpireCraftItem::MultiLevel run = item->getMaxAvailableEnchantableLevelUpAndCosts();
        // Falls back to 1 as on the improve page, so that the price and picture of the next level
        // are shown even when no run is on offer.
        _levels = run.steps.value_or(1);
        setText("item_name", item->getName());
        // At level 4 with 3 levels on offer, the text gets 4 as the level and 7 as the next one.
        setLocalizedText("levels", "enchant_gear_levels",
                         {{"level", item->getEnchantmentLevel()},
                          {"next", item->getEnchantmentLevel() + _levels},
                          {"highest", item->getHighestEnchantableLevel()}});
        setImage("next_icon", item->getNextEnchantmentLevelImage(_levels));
        // What the gear will be called once the levels on offer are reached.
        const bool further = item->getEnchantmentLevel() < item->getHighestEnchantableLevel();
        // At the highest level there is no new name to announce, so the line is hidden and
        // getNameByLevel is not asked about a level beyond it.
        setVisible("next_name", further);
        if (further)
            setLocalizedText("next_name", "enchant_gear_becomes",
                             {{"name", item->getNameByLevel(item->getEnchantmentLevel() + _levels)}});
        // The price of the run takes precedence, and the cost of the next level stands in when the
        // run has neither steps nor items.
        const CountMap costs = run.steps || !run.items.empty() ? run.items : item->getNextEnchantableLevelCost();
        setMarkup("costs", priceRows(costs));
        // These are two separate questions. hall_locked tells whether one more level is permitted,
        // while the button needs a run that has steps. If the level is permitted but no steps are
        // on offer, the notice is hidden and the button is still off.
        const bool allowed = item->canEnchantToNextLevel(1);
        setVisible("hall_locked", !allowed);
        setEnabled("enchant_btn", run.steps.has_value());
    }

    void enchant() {
        const Ref<EmpireCraftItem> item = itemOf(*this);
        // A fresh check for a possible run comes before the request, which then carries the
        // _levels that the last refresh put on the page.
        if (!item || !item->getMaxAvailableEnchantableLevelUpAndCosts().steps)
            return;
        waitRequest("enchant_btn", {.controller = "craft",
                                    .action = "enchant_item",
                                    .params = {{"slot_id", item->slot_id()}, {"count", _levels}}});
    }

    int _levels = 1;
};

/// The items that fit one of a hero's slots.
class HeroEquipmentListPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [this] { return localize(param("slot_title"_k)); });
        closeOnClick("close");
        // Must be set before refresh runs, which hands the hero to the cells and, through select,
        // compares it with the wearer of the item.
        _hero = param("hero"_k).as<Hero>();
        onClick("equip_btn", [this] { equip(); });
        onClick("gems_btn", [this] {
            // Reads _selected at the moment of the tap, so the button acts on the cell marked then
            // and not on the one marked when the handler was bound.
            if (const Ref<EmpireCraftItem> item = _denom.itemAt(_selected))
                HeroEquipmentListVariant::GemsBtnClick(item);
        });
        HeroEquipmentListVariant::OnLoad(document());
        listenTo<EmpireCraftItem>([this] { refresh(); });
        refresh();
    }

    void refresh() {
        std::vector<Ref<EmpireCraftItem>> items;
        // The candidates come from the item_list parameter and not from a search through the
        // player's gear. Entries that are not items, or that have been deleted since, are dropped.
        for (const Value& each : param("item_list"_k).items()) {
            if (const Ref<EmpireCraftItem> item = each.as<EmpireCraftItem>(); item && !item->isDeleted())
                items.push_back(item);
        }
        Craft::sort_equipment(items);
        const Ref<rml::Element> grid = find("items");
        if (!grid)
            return;
        // Grid and helper are renewed together, so that the positions in _denom match the cells on
        // screen.
        grid->SetInnerRML(Markup());
        _denom = CraftItemDenom(guard([this](int position) { select(position); }));
        for (const Ref<EmpireCraftItem>& item : items)
            _denom.GenerateCraftItemComponent(grid, item, _hero.get());
        // The selection is kept by position, counted from 1, and not by item. If the old position
        // no longer exists, the first cell is taken: with 5 selected and 4 items left, select gets
        // 1. The first load, where _selected is 0, goes the same way.
        select(_selected >= 1 && _selected <= static_cast<int>(_denom.size()) ? _selected : 1);
    }

    void select(int position) {
        // The mark has to come off before _selected is overwritten, since the old position is lost
        // after that. At 0 nothing has been marked yet.
        if (_selected > 0)
            HeroEquipmentListVariant::unselectStyleOn(_selected, document());
        _selected = position;
        const Ref<EmpireCraftItem> item = _denom.itemAt(position);
        setVisible("detail", item != nullptr);
        if (!item)
            return;
        HeroEquipmentListVariant::selectStyleOn(position, document());
        HeroEquipmentListVariant::Select(document(), *item);
        setText("item_name", item->getName());
        setText("item_quality", item->getQualityTypeName());
        setMarkup("stats", benefitRows(item->getResolvedStats(), {}));
        // Worn means worn in this very slot of this hero. A piece in another of the hero's slots,
        // or on another hero, gets the equip label.
        const bool worn = _hero && item->equip_hero() == _hero->id() && item->equip_slot() == slot();
        setLocalizedText("equip_btn", worn ? "hero_equipment_unequip_btn" : "hero_equipment_equip_btn");
        setVisible("gems_btn", HeroEquipmentListVariant::ShouldShowGemBtn(*item));
    }

    // The hero's slot that the page was opened for. It is not the item's slot_id, which identifies
    // the piece itself; EquipItem takes both, so they must not be swapped.
    int slot() const { return param("slot"_k).integer(); }

    void equip() {
        const Ref<EmpireCraftItem> item = _denom.itemAt(_selected);
        if (!item || !_hero)
            return;
        // The same test as in select, which chooses the button's label. The two must stay alike,
        // or the label would announce the opposite of what the tap does.
        const bool worn = item->equip_hero() == _hero->id() && item->equip_slot() == slot();
        if (worn) {
            Hero::UnequipItem(item, this);
        } else {
            // The page closes when the call's result arrives, after running the equip parameter if
            // the opener passed a function. Taking an item off leaves the page open, and the item
            // listener redraws it.
            HeroController::EquipItem(item->slot_id(), slot(), _hero->id(), this).next([this](const Value&) {
                if (const Value equip = param("equip"_k); equip.isFunction())
                    equip();
                close();
            });
        }
    }

    Ref<Hero> _hero;
    CraftItemDenom _denom;
    // Position of the marked cell, counted from 1, or 0 before the first selection.
    int _selected = 0;
};

/// The gems of one item by slot, and which slots are locked. On the player's own gear a gem can be set into an open
/// slot from those the player owns, or taken out again.
class GemViewer final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        closeOnClick("ok");
        // Held as an object and not looked up by slot_id, because the viewer can also show gear
        // that is not among the player's own. The null test has to stay ahead of refresh, which
        // uses _item without testing it.
        _item = param("item"_k).as<EmpireCraftItem>();
        if (!_item)
            return close();
        publish("gemSlotTapped", [this](int slot) { choose(slot); });
        publish("gemTapped", [this](int gemId) { socket(gemId); });
        publish("gemRemoveTapped", [this](int slot) { removeGem(slot); });
        listenTo<EmpireCraftItem>([this] { refresh(); });
        // The choices are built from the player's resource counts, so a change in stock must
        // redraw them just as a change to the item does.
        listenTo<EmpireCraftResource>([this] { refresh(); });
        refresh();
    }

    /// Another player's gear, or gear on a hero who is away, is only shown.
    bool editable() const {
        // The lookup has to return this same object. Another player's piece can carry a slot_id
        // that one of the player's own pieces also has, and comparing the references tells them
        // apart. socket and removeGem ask again, because the state may have changed since their
        // buttons were drawn.
        return !param("public_profile"_k).truthy() && EmpireCraftItem::Get(std::to_string(_item->slot_id())) == _item &&
               !_item->isDeleted() && !_item->isEquippedToUnavailableHero();
    }

    /// An open slot offers a gem only where one can be set.
    static std::string_view emptySlotImage(bool canEdit) { return canEdit ? "empty_slot.png" : "gem_slot_bare.png"; }

    void refresh() {
        if (_item->isDeleted())
            return close();
        setText("item_name", _item->getName());
        const bool canEdit = editable();
        Markup rows;
        const int slots = CraftGem::GetMaxSlotNum();
        // Slots count from 1, and a slot without an entry in gems() is treated as empty.
        for (int slot = 1; slot <= slots; ++slot) {
            const auto found = _item->gems().find(slot);
            const CraftGem* gem = found == _item->gems().end() ? nullptr : found->second;
            const bool locked = !_item->isGemSlotUnlocked(slot);
            const std::string name = gem ? gem->getName() : localize(locked ? "gem_slot_locked" : "gem_slot_empty");
            std::string stats;
            for (const auto& [uid, value] : gem ? gem->getBenefits(1) : CountMap())
                stats += localizeBonusByUID(value, uid, true) + " ";
            Markup action;
            // A filled slot offers removal even if it is locked, while an empty one offers a gem
            // only when it is unlocked. Without the right to edit, neither button is drawn.
            if (canEdit && gem)
                action = markup("<div id='gem_remove_{}' class='button small' onclick='{}'>gem_viewer_remove_btn</div>",
                                slot, scriptHandler("gemRemoveTapped", slot));
            else if (canEdit && !locked)
                action = markup("<div id='gem_socket_{}' class='button small primary' onclick='{}'>"
                                "gem_viewer_socket_btn</div>",
                                slot, scriptHandler("gemSlotTapped", slot));
            rows += markup("<div id='gem_row_{}' class='row{}'><img class='icon' src='{}'/><div class='grow'>"
                           "<div class='bold' donttranslate='true'>{}</div>"
                           "<div class='small muted' donttranslate='true'>{}</div></div>{}</div>",
                           slot, slot == _chosenSlot ? " selected" : "",
                           gem      ? gem->getImage()
                           : locked ? "lock_icon.png"
                                    : emptySlotImage(canEdit),
                           name, stats, action);
        }
        setMarkup("gems", rows);
        setVisible("gem_set", _item->hasGemSetBonuses());
        refreshChoices(canEdit);
    }

    /// The player's gems that fit a gem slot: every kind but augments.
    void refreshChoices(bool canEdit) {
        // Needs both the right to edit and a chosen slot. If the item stops being editable, the
        // panel is hidden although _chosenSlot keeps its value.
        const bool choosing = canEdit && _chosenSlot > 0;
        setVisible("gem_choices_panel", choosing);
        if (!choosing)
            return;
        setLocalizedText("gem_choices_title", "gem_viewer_choose", {{"slot", _chosenSlot}});
        const CountMap owned = Craft::GetResources();
        std::vector<const StaticData*> gems;
        for (const CraftGem* gem : CraftGem::GetAll()) {
            // Resource counts are keyed by the id as text, hence the conversion. A gem with a
            // count of 0 is left out just like one with no entry.
            const auto count = owned.find(std::to_string(gem->id()));
            if (gem->gem_type() != CraftGem::GEMTYPE_AUGMENT && count != owned.end() && count->second > 0)
                gems.push_back(gem);
        }
        Craft::sort_gems(gems);
        Markup cells;
        for (const StaticData* record : gems) {
            // The list holds StaticData pointers for sort_gems, so each record is turned back into
            // a gem here. The at() call below finds its id, because the loop above kept only gems
            // with an entry in owned.
            const auto* gem = record->as<CraftGem>();
            cells += markup("<div id='gem_choice_{}' class='row' onclick='{}'><img class='icon' src='{}'/>"
                            "<div class='grow bold' donttranslate='true'>{}</div>"
                            "<div class='small muted' donttranslate='true'>{}</div></div>",
                            gem->id(), scriptHandler("gemTapped", gem->id()), gem->getImage(), gem->getName(),
                            comma_format(owned.at(std::to_string(gem->id()))));
        }
        setMarkup("gem_choices", cells);
        setVisible("no_gems", gems.empty());
    }

    // Nothing is sent yet: refresh highlights the row and opens the choices, and the request
    // follows when a gem is tapped.
    void choose(int slot) {
        _chosenSlot = slot;
        refresh();
    }

    void socket(int gemId) {
        if (_chosenSlot <= 0 || !editable())
            return;
        // Clearing the choice before the request makes a second tap stop at the test above. It
        // also lets the refresh below close the panel without waiting for the server.
        const int slot = std::exchange(_chosenSlot, 0);
        netRequest({.controller = "craft",
                    .action = "socket_gem",
                    .params = {{"slot_id", _item->slot_id()}, {"gem_slot", slot}, {"gem_id", gemId}}});
        refresh();
    }

    void removeGem(int slot) {
        if (!editable())
            return;
        // No redraw follows here, so the row keeps its gem until a change to the item or the
        // resources triggers refresh.
        netRequest({.controller = "craft",
                    .action = "remove_gem",
                    .params = {{"slot_id", _item->slot_id()}, {"gem_slot", slot}}});
    }

    Ref<EmpireCraftItem> _item;
    // The slot that waits for a gem, counted from 1, or 0 when none is chosen.
    int _chosenSlot = 0;
};

/// The set that an item belongs to: its pieces, which of them the player owns and what it gives.
class SetDetailsPopup final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        const CraftSet* set = CraftSet::getSetBy(param("item_id"_k).integer(), param("craft_type"_k).integer());
        if (!set)
            return close();
        setLocalizedText("set_name", set->text("name"_k));
        const auto owned = set->getItems();
        Markup cells;
        std::vector<const StaticData*> definitions;
        for (const auto& [id, definition] : set->getRecipes())
            definitions.push_back(definition);
        // The recipes are copied into a vector so that they can be shown in the order of
        // ItemOrderFunc. The lambda is needed because the vector holds pointers and that function
        // takes the records themselves.
        std::ranges::sort(definitions,
                          [](const StaticData* a, const StaticData* b) { return CraftSet::ItemOrderFunc(*a, *b); });
        for (const StaticData* definition : definitions) {
            // Owning a piece changes only its text colour. Pieces that the player lacks get a cell
            // too, so the popup shows what is missing from the set.
            const bool has = owned.contains(definition->id());
            // Cores carry their name under a different key from other pieces. The same test
            // decides below whether the cell's flame layer is hidden.
            const std::string name =
                localize(definition->text(Craft::isCore(definition) ? "output_name"_k : "output"_k));
            cells += SetbonusSetdetailsPopupVariant::getItemRml("empty_slot.png", "hide", "", definition->getImage(),
                                                                Craft::isCore(definition) ? "" : "hide",
                                                                has ? "light_text" : "grey_text", name);
        }
        setMarkup("items", cells);
        const CraftSet::SetQuality quality = set->getMaxSetQuality(owned, false);
        Markup bonuses;
        // Serves both groups of bonuses, with active choosing between green and grey. Unlike
        // benefitRows, it does not drop a uid that has no NamedBonus but shows the raw uid as the
        // name.
        const auto addBonuses = [&](const std::optional<CraftSet::BonusValues>& values, std::string_view title,
                                    bool active) {
            if (!values)
                return;
            for (const auto& [uid, value] : *values) {
                const NamedBonus* bonus = NamedBonus::GetByUID(uid);
                bonuses += SetbonusSetdetailsPopupVariant::getBonusRml(
                    markup("<span id='{}_{}' class='{}' donttranslate='true'>{} </span>", title, uid,
                           active ? "green_text" : "grey_text", localize(title)),
                    markup("<span donttranslate='true'>{} {}</span>", bonus ? localize(bonus->name()) : uid,
                           localizeBonusByUID(value.actual_value, uid, true)));
            }
        };
        // A quality of 0 becomes nullopt, so the bonuses are asked for without a quality, and any
        // that come back are drawn grey. A quality of 2 is passed on as it is and drawn green.
        addBonuses(set->getBaseBonuses(quality.base ? std::optional(quality.base) : std::nullopt), "set_base_bonus",
                   quality.base > 0);
        addBonuses(set->getFullBonuses(quality.full ? std::optional(quality.full) : std::nullopt), "set_full_bonus",
                   quality.full > 0);
        setMarkup("bonuses", bonuses);
        const std::optional<SetGearLevelManager::FormattedData> level = SetGearLevelManager::GetFormattedData(*set);
        setVisible("level_panel", level.has_value());
        if (level) {
            setText("level_text", level->xp_text);
            // Turns a fraction into whole percent and cuts off the rest: 0.456 gives a width of
            // 45%.
            setProperty("level_fill", "width", std::to_string(static_cast<int>(level->xp_progress * 100)) + "%");
            setText("level_value", level->level_text);
        }
        // The handler keeps the bare pointer, so the set must outlive the popup.
        onClick("xp_btn", [set] { SetGearLevelManager::XpButtonClicked(*set); });
    }
};

/// The enchanters hall: what it gives, and the five ways into the gear upgrades.
class EnchantersHallPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        using namespace EnchantersHallUpgradeVariant;
        onClick("improve_gear_quality", [this] { ImproveGearQualityOnclick(*this); });
        onClick("engineer_gear", [this] { EngineerGearOnclick(*this); });
        onClick("enchant_gear", [this] { EnchantGearOnclick(*this); });
        onClick("research_gear_enchant", [this] { ResearchEnchantOnclick(*this); });
        onClick("open_enchant_application_item_inventory", [this] { OpenEnchantInventoryOnclick(*this); });
        onClick("craft_gear", [] { pushDocument("crafting_craft.rml", Value::map()); });
    }

    void refresh() override {
        // The base class redraws first, so that the three toggles act on a page that is already up
        // to date.
        GeneralBuildingPage::refresh();
        EnchantersHallUpgradeVariant::ToggleGearImprovement(*this);
        EnchantersHallUpgradeVariant::ToggleGearEngineering(*this);
        EnchantersHallUpgradeVariant::ToggleGearBuffUI(*this);
    }
};

} // namespace

// The page classes sit in an unnamed namespace, so other code reaches them only through the names
// bound here. This has to run before one of these documents is opened, for instance before
// DetailsPage pushes kImprovePage.
void Register() {
    Documents::Register<DetailsPage>(kDetailsPage);
    Documents::Register<ImprovePage>(kImprovePage);
    Documents::Register<EnchantPage>(kEnchantPage);
    Documents::Register<HeroEquipmentListPage>(kHeroEquipmentList);
    Documents::Register<GemViewer>(kGemViewer);
    Documents::Register<SetDetailsPopup>(kSetDetails);
    Documents::Register<EnchantersHallPage>(kEnchantersHall);
}

} // namespace veldrane::GearPages
