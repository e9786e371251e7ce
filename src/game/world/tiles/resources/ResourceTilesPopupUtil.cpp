/*
 * Fills in and drives the parts that resource tile popups share, reading the tile record and
 * `getResourceInfo` and writing to elements by id. The list of gather options is built and sorted
 * first, then a default is picked from that order. Both the default and a later click go through
 * `toggleSelection`, so record, amount, buttons and requirement rows change together. The
 * alternating texts sit in one shared slot, which `customUnload` has to empty when a popup is done
 * with them. Callbacks that keep the popup by reference are wrapped in its `guard`.
 */
#include "game/world/tiles/resources/ResourceTilesPopupUtil.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/timers/TimerCrossFadeText.h"
#include "game/city/bars/ResourceHelper.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/items/currency/Currency.h"
#include "game/rules/requirements/RequirementListUtil.h"
#include "game/rules/requirements/Requirements.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/GatherChecks.h"
#include "game/world/tiles/ResourceTileData.h"
#include "game/world/tiles/ResourceTileHelper.h"
#include "game/world/tiles/resources/ResourceTilePopupScreen.h"
#include "platform/app/ServerTime.h"

#include <fmt/core.h>

#include <cmath>

namespace veldrane {

namespace {

/// The one set of alternating texts, held from `initMyTile` until `customUnload`.
struct AlternatingTexts final : Singleton<AlternatingTexts> {
    Ref<TimerCrossFadeText> texts;
};

// Rounds down, so a unit that is only partly gathered is not shown yet: 1999.9 becomes 1999.
std::string withSeparators(double number) {
    return NumberFormatter::localize(std::floor(number));
}

std::string nextLootText(const ResourceTilePopup& popup) {
    const ResourceTilePopup::ResourceInfo info = popup.getResourceInfo();
    // One tick yields one unit. With a start at 1000, ticks of 60 seconds and 2 units gathered,
    // the third is due at 1000 + 3 * 60 = 1180.
    const double next =
        popup.tile.number("r_gather_start_time"_k) + (info.gathered + 1) * popup.tile.number("r_tick_duration"_k);
    // At server time 1150 the unit due at 1180 is 30 seconds away, and the added second makes the
    // timer start from 31.
    return localize("resource_tile_next_loot_in",
                    {{"next_loot_in", NumberFormatter::formatTimer(next - serverTime() + 1)}});
}

std::string loadText(const ResourceTilePopup& popup) {
    const ResourceTilePopup::ResourceInfo info = popup.getResourceInfo();
    return fmt::format("{} {} / {}", localize("unitdetail_unit_load"), withSeparators(info.gathered),
                       withSeparators(info.maxLoad));
}

/// A requirement row of a locked option as its kind shows it; a row as the requirement state holds it.
RequirementDisplay requirementDisplay(const Value& row) {
    // The row may be a `Watcher` or a plain value; a watcher is turned into its table first, so
    // that both take the same path.
    const Ref<Watcher> watched = row.as<Watcher>();
    // A row that `Process` has no answer for gives a default display, so the bindings still get a
    // value to show.
    return RequirementListUtil::Process(RequirementRow::FromValue(watched ? watched->toTable() : row))
        .value_or(RequirementDisplay{});
}

// The resource is withheld only if all three conditions hold. The title and the image both ask
// here, so one can't reveal what the other hides.
bool resourceHidden(std::string_view resource_tile_uid, bool is_tile_owner) {
    return GameFeatureProvince::isActive("AdvancedResourceTileFeature") &&
           ResourceHelper::isTerrainResourceTile(resource_tile_uid) && !is_tile_owner;
}

} // namespace

void ResourceTilePopup::updateTileGatherData(const std::string& uid) {
    Value record = tile.values();
    // An empty uid, which stands for the tile's own resource, is stored as an empty `Value` and
    // not as an empty string. A record that is no table is left alone.
    if (record.isTable())
        record.set("resource_gather_data_uid", uid.empty() ? Value() : Value(uid));
}

namespace ResourceTilesPopupUtil {

void updateResourceQuantity(ResourceTilePopup& popup, bool is_tile_owner) {
    // Without a definition for its resource the tile has nothing to show, so the popup closes and
    // the rest of the refresh is skipped.
    if (!ResourceTileData::GetByUID(popup.tile.text("resource_uid"_k))) {
        popup.closePopup();
        return;
    }
    const ResourceTilePopup::ResourceInfo info = popup.getResourceInfo();
    popup.setText("resource_amount", withSeparators(info.amount));
    const Ref<rml::Element> bar = popup.find("progress_bar_container");
    // With no load to gather, the refresh ends here, after the amount, unless the progress bar
    // exists and is visible. A visible bar is kept up to date even then.
    if (info.maxLoad <= 0 && !(bar && !bar->IsClassSet("hide")))
        return;
    // A full load ends the gathering. The old timer is cancelled first, so a refresh during the
    // closing delay starts that second anew instead of adding another timer.
    if (info.gathered >= info.maxLoad) {
        popup.clearResourceTimer();
        // The march goes home with what it carries: the popup of an emptied tile goes a second later.
        if (is_tile_owner && (info.gathered >= info.amount || popup.is_war_only_tile))
            popup.resource_timer = make<ZRTimer>(1.0, true, popup.guard([&popup] { popup.closePopup(); }));
    }
    // `initMyTile` runs its alternating texts in this same element, so the plain load text is
    // written only for viewers who don't own the tile.
    if (!is_tile_owner)
        popup.setText("fade_progress_bar_value", loadText(popup));
    // Progress runs from 0 to 1, so 0.25 becomes a width of 25%.
    popup.setProperty("points_progress_bar", "width", fmt::format("{}%", info.progress * 100));
    // May fall below zero once the gathering is over: a start at 1000 with a duration of 600 gives
    // -100 at 1700, which is shown as 0.
    const double left =
        popup.tile.number("r_gather_start_time"_k) + popup.tile.number("r_gather_duration"_k) - serverTime();
    popup.setText("progress_bar_value", NumberFormatter::formatTimer(std::max(0.0, left)));
}

void initVipLevel(ResourceTilePopup& popup, std::string_view vip_icon) {
    // Without the feature the image stays as the document has it.
    if (GameFeatureProvince::isActive("LegacyVipFeature"))
        popup.setImage(vip_icon, SyncedUserVip::getVipIcon(popup.tile.integer("vip_level"_k)));
}

void initMyTile(ResourceTilePopup& popup, WorldController& controller) {
    // Gold needs the object data; without it the tile can still qualify as a loot tile below.
    const bool gold =
        popup.object_data && controller.isGoldTile(popup.object_data->id(), popup.tile.integer("overlay"_k));
    if (!gold && !WorldMapTile::IsLootTile(popup.tile))
        return;
    const Ref<rml::Element> element = popup.find("fade_progress_bar_value");
    if (!element)
        return;
    // Closes the texts of an earlier call before the slot is filled again. This comes after the
    // checks, so a call that returns early leaves running texts untouched.
    customUnload();
    // Both providers are called again while the texts run, long after this function has returned,
    // hence the `guard` around the captured popup.
    AlternatingTexts::GetInstance().texts = make<TimerCrossFadeText>(
        element, std::vector<TimerCrossFadeText::Provider>{popup.guard([&popup] { return nextLootText(popup); }),
                                                           popup.guard([&popup] { return loadText(popup); })});
}

void customUnload() {
    // The slot is emptied before `close` runs, so a second call finds nothing and does no harm.
    if (const Ref<TimerCrossFadeText> texts = std::exchange(AlternatingTexts::GetInstance().texts, nullptr))
        texts->close();
}

void hideButton(ResourceTilePopup& popup, std::string_view button) {
    // `visibility` hides the button but keeps its space, so the rest of the layout doesn't move.
    popup.setProperty(button, "visibility", "hidden");
}

std::string GetQuantityTitle(std::string_view currency_name, std::string_view resource_tile_uid, bool is_tile_owner) {
    if (resourceHidden(resource_tile_uid, is_tile_owner))
        return localize("resource_quantity_no_name");
    return localize("resource_quantity", {{"resource_name", localize(std::string(currency_name))}});
}

std::string GetResourceImage(std::string_view resource_name, std::string_view resource_tile_uid, bool is_tile_owner) {
    if (resourceHidden(resource_tile_uid, is_tile_owner))
        return "troop_res_cap_icon.png";
    // A resource with no known image gives an empty name.
    return ResourceHelper::imageNameForResource(resource_name).value_or("");
}

std::vector<GatherOption> GetGatherOptions(std::string_view resource_tile_uid, int level) {
    std::vector<GatherOption> options;
    const ResourceTileData* definition = ResourceTileData::GetByUID(resource_tile_uid);
    // An unknown tile uid and a level without data are treated alike: the list stays empty.
    const std::optional<Fields> entry = definition ? definition->getLevelData(level) : std::nullopt;
    if (!entry)
        return options;
    // Ids are handed out in the order visited, and one is used up even if `add` then drops the
    // entry. If the third entry has no currency, the ids are 1, 2 and 4: unique, but with gaps.
    int nextId = 1;
    const auto add = [&](int id, const std::string& type, std::string uid, int optionLevel, bool locked) {
        const IDisplayable* currency = Currency::GetByFavorItemType(type);
        if (!currency)
            return;
        // A locked option shows the lock in place of its resource. A currency without a tier
        // counts as tier 0 and so sorts to the front.
        options.push_back(
            {.id = id,
             .name = localize(currency->getName()),
             .image = locked ? std::string("lock2_icon.png")
                             : ResourceHelper::imageNameForResource(currency->getInternalName()).value_or(""),
             .tier = currency->tier().value_or(0),
             .resource_gather_data_uid = std::move(uid),
             .resource_gather_data_level = optionLevel,
             .is_locked = locked});
    };
    // The tile's own resource comes first, with id 1. It has no option uid and is never locked.
    add(nextId++, entry->text("resource_type"_k), {}, 0, false);
    for (const Field& option : entry->field("resource_gather_data"_k).fields()) {
        const int optionLevel = option.value.integer();
        // Options that are not visible are skipped before an id is taken.
        if (!Requirements::IsResourceGatheringVisible(option.key, optionLevel))
            continue;
        add(nextId++, ResourceTileHelper::GetResourceType(*entry, option.key), option.key, optionLevel,
            Requirements::IsResourceGatheringLocked(option.key, optionLevel));
    }
    // After sorting, an id no longer tells the position, so a choice must be looked up by id. The
    // sort is stable, which keeps the own resource ahead of options of the same tier.
    stableSort(options, [](const GatherOption& a, const GatherOption& b) { return a.tier < b.tier; });
    return options;
}

std::optional<std::size_t> DefaultSelection(const std::vector<GatherOption>& options, std::string_view uid) {
    if (options.empty())
        return std::nullopt;
    // Even with a locked first entry an index is returned, so the popup still has a selection,
    // shown as locked.
    if (options.front().is_locked) {
        log::error("Failed to find unlocked resource for resource tile uid=%s.", uid);
        return 0;
    }
    std::size_t selected = 0;
    // Stops at the first locked entry. For unlocked, unlocked, locked, unlocked the result is 1;
    // the entry at 3 is not considered.
    while (selected + 1 < options.size() && !options[selected + 1].is_locked)
        ++selected;
    return selected;
}

void toggleSelection(ResourceTilePopup& popup, const GatherOption& option, Watcher& selection, Watcher& requirements) {
    selection.set("selected", option.id);
    // The option goes into the record before the amount is read, so that `getResourceInfo` is
    // asked with the new choice in place.
    popup.updateTileGatherData(option.resource_gather_data_uid);
    popup.setText("resource_amount", withSeparators(popup.getResourceInfo().amount));
    // Both classes are set or removed on each choice, so going from a locked option to an unlocked
    // one enables the buttons again.
    for (const std::string_view button : {"btn1", "btn4"}) {
        popup.setClass(button, "disabled_btn", option.is_locked);
        popup.setClass(button, "ignore-clicks", option.is_locked);
    }
    // A document that lacks either panel gets the selection, amount and buttons only; its
    // requirement rows are not filled.
    if (!popup.find("rss_tile_info") || !popup.find("rss_requirements"))
        return;
    // The two panels take turns: exactly one of them is hidden after each choice.
    popup.setClass("rss_tile_info", "hide", option.is_locked);
    popup.setClass("rss_requirements", "hide", !option.is_locked);
    // An unlocked option leaves the earlier rows in place, since their panel is hidden now.
    if (option.is_locked)
        RequirementListUtil::SyncReqsToWatcher(Requirements::CheckResourceGatheringDisplayRequirements(
                                                   option.resource_gather_data_uid, option.resource_gather_data_level),
                                               requirements, "reqs");
}

void ShowResourceSelection(ResourceTilePopup& popup) {
    const std::string uid = popup.tile.text("resource_uid"_k);
    if (!GameFeatureProvince::isActive("AdvancedResourceTileFeature") || !ResourceHelper::isTerrainResourceTile(uid) ||
        !popup.find("rss_selection"))
        return;
    popup.setClass("rss_selection", "hide", false);
    const std::vector<GatherOption> options = GetGatherOptions(uid, popup.tile.r_level());
    // The title appears only if there is something to choose between; a single entry is listed
    // without it.
    if (options.size() > 1 && popup.find("rss_selection_title"))
        popup.setClass("rss_selection_title", "hide", false);
    // The binding and the click callback share this watcher, so a click changes the state that the
    // document shows.
    const auto selection = make<Watcher>(Value{{"selected", Value()}});
    // No option's rows until a locked one is chosen.
    const auto requirements = make<Watcher>(
        Value{{"reqs", make<Watcher>(Value{{"resolved", make<Watcher>()}})}, {"building_type", "Building"}});
    // The default is applied before the elements are bound, so they start with a selection and, if
    // it is locked, with its rows.
    if (const std::optional<std::size_t> first = DefaultSelection(options, uid))
        toggleSelection(popup, options[*first], *selection, *requirements);
    Value entries = Value::list();
    for (const GatherOption& option : options)
        entries.push(Value{{"id", option.id},
                           {"name", option.name},
                           {"image", option.image},
                           {"tier", option.tier},
                           {"resource_gather_data_uid", option.resource_gather_data_uid},
                           {"resource_gather_data_level", option.resource_gather_data_level},
                           {"is_locked", option.is_locked}});
    // The callback keeps its own copy of the options and references to both watchers, because the
    // locals here are gone by the time of a click.
    popup.bindElement(
        "rss_selection",
        {{"resources", entries},
         {"state", Value(selection)},
         {"disable_clicks", WorldUtils::IsLimitedInteractionRequired(popup.tile.integer("province_id"_k))},
         {"toggle_selection",
          Value::function(popup.guard([&popup, options, selection, requirements](Arguments arguments) {
              const Value entry = arguments[0];
              for (const GatherOption& option : options) {
                  // The document hands back an entry from the list above, and its id finds the
                  // option. An id that matches none changes nothing.
                  if (option.id == entry["id"_k].integer())
                      toggleSelection(popup, option, *selection, *requirements);
              }
          }))}});
    // Name and image are worked out from the row each time they are asked for, so nothing has to
    // be stored beside the rows.
    popup.bindElement("rss_requirements", {{"state", Value(requirements)},
                                           {"requirement_name", Value::function([](Arguments arguments) {
                                                return Value(requirementDisplay(arguments[0]).name);
                                            })},
                                           {"requirement_image", Value::function([](Arguments arguments) {
                                                return Value(requirementDisplay(arguments[0]).image);
                                            })}});
}

void Open(WorldMapTile& tile) {
    // The popup is given the record's values and the location, not the `WorldMapTile` itself.
    Popup::LoadModal(ResourceTilePopupScreen::kDocument,
                     {{"tile", tile.data.values()}, {"location_id", tile.locationId}});
}

} // namespace ResourceTilesPopupUtil

} // namespace veldrane
