/*
 * Supplies the logic behind several alliance screens: the gift level bar, the popup for a newly
 * joined alliance, the choice of statistics to list, a store of rows by context, the trade sliders
 * and navigation to the alliance page. The pieces are largely independent of one another. The bar
 * and the popup's emblem both read the record held by AllianceController, and the bar is redrawn
 * on each alliance update between onload() and onunload(). Rows can be stored only under a context
 * that was registered with add() beforehand.
 */
#include "game/alliance/screens/AllianceHomeVariants.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/app/GameUtils.h"
#include "game/rules/flows/RequirementFlow.h"
#include "platform/app/ZRNotificationCenter.h"

#include <cmath>
#include <fmt/core.h>

namespace veldrane {

namespace {

// Ties a statistic's id to the feature that decides whether it is listed. The table an entry
// stands in gives the direction: shown while the feature is on, or shown while it is off.
struct StatGate {
    std::string_view statistic;
    std::string_view feature;
};

// Several statistics may share one feature, but each statistic should appear once, since gateOf()
// stops at the first match.
constexpr StatGate kShownWhileOn[] = {
    {"profile_boss_monsters_killed", "HeroicMonstersGameFeature"},
    {"profile_boss_damage_dealt", "HeroicMonstersGameFeature"},
    {"alliance_stats_enemy_omni_troops_killed", "OmniUnitStatGameFeature"},
    {"alliance_stats_omni_troops_lost", "OmniUnitStatGameFeature"},
    {"alliance_stats_omni_traps_killed", "OmniUnitStatGameFeature"},
    {"alliance_stats_omni_troops_killed_ratio", "OmniUnitStatGameFeature"},
    {"alliance_leaderboard_omni_troops_killed", "OmniUnitStatGameFeature"},
    {"alliance_leaderboard_omni_troops_kdr", "OmniUnitStatGameFeature"},
    {"alliance_leaderboard_omni_traps_killed", "OmniUnitStatGameFeature"},
    {"alliance_stats_pvecity_troops_killed", "PveCityUnitStatGameFeature"},
    {"alliance_stats_pve_cities_destroyed", "PveCityUnitStatGameFeature"},
    {"alliance_leaderboard_pvecity_troops_killed", "PveCityUnitStatGameFeature"},
    {"alliance_leaderboard_pve_cities_destroyed", "PveCityUnitStatGameFeature"},
    {"alliance_stats_vassal_owned", "RuinVassalFeature"},
    {"alliance_leaderboard_vassal_owned", "RuinVassalFeature"},
    {"alliance_stats_research_donation_amounts_total", "AllianceResearchFeature"},
    {"alliance_stats_research_donation_count", "AllianceResearchFeature"},
    {"alliance_leaderboard_traps_destroyed", "MobileTrapsFeature"},
    {"alliance_stats_territory_donation_amounts_total", "AllianceTerritoryFeature"},
    {"alliance_stats_territory_donation_count", "AllianceTerritoryFeature"},
};

// The reverse case: these disappear when the feature becomes active.
constexpr StatGate kShownWhileOff[] = {
    {"alliance_leaderboard_heroes_captured", "HideMemorialButtonFeature"},
    {"alliance_leaderboard_heroes_executed", "HideMemorialButtonFeature"},
    {"alliance_leaderboard_bounties_claimed", "HideMemorialButtonFeature"},
    {"alliance_stats_heroes_captured", "HideMemorialButtonFeature"},
    {"alliance_stats_heroes_executed", "HideMemorialButtonFeature"},
    {"alliance_stats_heroes_escaped", "HideMemorialButtonFeature"},
    {"alliance_stats_heroes_lost", "HideMemorialButtonFeature"},
};

// Linear search that returns a pointer into the given table, or null when the statistic has no
// gate there. The tables are constexpr at namespace scope, so the pointer stays valid.
const StatGate* gateOf(std::span<const StatGate> gates, std::string_view statistic) {
    for (const StatGate& gate : gates)
        if (gate.statistic == statistic)
            return &gate;
    return nullptr;
}

/// A percentage of at most two decimals.
std::string taxText(double fraction) {
    // Scaling by 10000 before rounding and dividing by 100 afterwards turns a fraction into a
    // percentage with two decimals: 0.12346 becomes 1234.6, rounds to 1235 and gives 12.35.
    return NumberFormatter::FormatPercentage(std::round(fraction * 10000) / 100);
}

} // namespace

void AllianceVariant::onload(DocumentController& page) {
    // Must be set before the update below, which does nothing while _page is null.
    _page = &page;
    _observer = ZRNotificationCenter::GetInstance().addObserver(AllianceController::kAllianceUpdateNotification,
                                                                [this] { updateGiftLevelProgress(); });
    // Draws the bar once straight away, without waiting for the first notification.
    updateGiftLevelProgress();
}

// Gives up the observer handle and the page pointer together, as the page is borrowed and must not
// be used after it unloads. A later updateGiftLevelProgress() finds no page and returns.
void AllianceVariant::onunload() {
    _observer = {};
    _page = nullptr;
}

// Draws the progress within the current gift level. Pages without a points_prog_bar element are
// left alone, so the variant can serve layouts that lack the bar.
void AllianceVariant::updateGiftLevelProgress() {
    const Ref<rml::Element> bar = _page ? _page->find("points_prog_bar") : nullptr;
    if (!bar)
        return;
    const Subtree within(bar);
    // Full width is set first, and the early return further down relies on it: a finished level
    // keeps this value.
    within.setProperty("progress", "width", "100%");
    const Value& record = AllianceController::GetInstance().record();
    const double progress = record["gift_level_progress"_k].number();
    if (progress > 0)
        for (const std::string_view id : {"progress_particle1", "progress_particle2"})
            if (const Ref<rml::Element> particles = within.find(id))
                particles->StartParticleEffect();
    // Progress counts from the start of the level, so it is compared with the level's length and
    // not with its end value.
    const double span = record["gift_level_end"_k].number() - record["gift_level_start"_k].number();
    // Also protects the division: with a span of 0 and progress 0 the method returns here, leaving
    // the bar full.
    if (progress >= span)
        return;
    // With start 1000, end 3000 and progress 500 the span is 2000 and the width 25%. The cast
    // drops the fraction, so 1999 of 2000 gives 99% and the bar looks full only when the level is
    // complete.
    within.setProperty("progress", "width", fmt::format("{}%", static_cast<int>(progress * 100 / span)));
    if (showProgressText)
        within.setText("point_ratio", NumberFormatter::localize(progress) + "/" + NumberFormatter::localize(span));
}

void AllianceVariant::openAllianceStore() {
    pushDocument(GameUtils::GetItemStore(), {{"starting_tab", "alliance"}});
}

void AllianceVariant::OnClickLeaveAllianceButtonVariant() {
    Popup::LoadModal("alliance_leave_alliance.rml");
}

void JoinedAlliancePopupVariant::setFirstMessage(DocumentController& popup) {
    popup.setText("message", popup.param("message"_k).text());
}

void JoinedAlliancePopupVariant::setSecondMessage(DocumentController& popup) {
    popup.setText("message2", popup.param("message2"_k).text());
}

// Replaces the popup's picture only if the alliance record holds a non-empty image text; otherwise
// whatever the markup shows stays in place.
void JoinedAlliancePopupVariant::setEmblem(DocumentController& popup) {
    const Value image = AllianceController::GetInstance().record()["emblem"_k]["image"_k];
    if (image.isText() && !image.view().empty())
        popup.setImage("alliance_emblem", image.view());
}

// Hides the reward line unless this is the player's first alliance, which the popup's
// first_alliance parameter signals with a nonzero number. The amount comes from the sheet
// constants, with "0" passed as the fallback.
void JoinedAlliancePopupVariant::setRewardMessage(DocumentController& popup) {
    if (popup.param("first_alliance"_k).number() == 0) {
        popup.setClass("message_reward", "hide");
        return;
    }
    popup.setLocalizedText("message_reward", "joined_alliance_favor_reward",
                           {{"amount", SheetConstants::Get("ALLIANCE", "FIRST_ALLIANCE_FAVOR_REWARD", "0")}});
}

namespace AllianceStatsHelper {

// Checks the shown-while-on table first, then the other with its answer inverted. A statistic in
// neither table is always shown, so a new one needs an entry only if a feature governs it.
bool shouldShow(std::string_view statisticId) {
    if (const StatGate* gate = gateOf(kShownWhileOn, statisticId))
        return GameFeatureCohort::isActive(gate->feature);
    if (const StatGate* gate = gateOf(kShownWhileOff, statisticId))
        return !GameFeatureCohort::isActive(gate->feature);
    return true;
}

} // namespace AllianceStatsHelper

void AllianceDataSource::add(const std::string& context, std::function<void()> request, std::function<void()> update,
                             bool paging_enabled, bool caching_enabled) {
    // Registering a context again replaces its whole entry, including the rows collected so far.
    // The two callbacks are only stored here, not called.
    _entries[context] = Entry{.pagination = paging_enabled,
                              .cache = caching_enabled,
                              .request = std::move(request),
                              .update = std::move(update)};
}

// Returns null for an unknown context. The pointer leads into _entries, so it must not be kept
// once that entry may be gone.
AllianceDataSource::Entry* AllianceDataSource::get(std::string_view context) {
    const auto found = _entries.find(context);
    return found == _entries.end() ? nullptr : &found->second;
}

// A row for an unregistered context is dropped silently. An id that already exists has both its
// data and its dom replaced.
void AllianceDataSource::addSet(const std::string& id, Value data, Value dom, std::string_view context) {
    if (Entry* entry = get(context))
        entry->collection[id] = Row{std::move(data), std::move(dom)};
}

void AllianceDataSource::removeSet(std::string_view id, std::string_view context) {
    if (Entry* entry = get(context))
        if (const auto found = entry->collection.find(id); found != entry->collection.end())
            entry->collection.erase(found);
}

// Removes the rows but keeps the context registered, with its callbacks and flags.
void AllianceDataSource::clear(std::string_view context) {
    if (Entry* entry = get(context))
        entry->collection.clear();
}

// An empty optional covers both an unknown context and an unknown id, which sets a missing row
// apart from one that holds an empty Value. The lookup is written out because get() isn't const.
std::optional<Value> AllianceDataSource::getData(std::string_view id, std::string_view context) const {
    const auto entry = _entries.find(context);
    if (entry == _entries.end())
        return std::nullopt;
    const auto row = entry->second.collection.find(id);
    return row == entry->second.collection.end() ? std::nullopt : std::optional(row->second.data);
}

// Follows the same path as getData() but returns the other half of the row.
std::optional<Value> AllianceDataSource::getDom(std::string_view id, std::string_view context) const {
    const auto entry = _entries.find(context);
    if (entry == _entries.end())
        return std::nullopt;
    const auto row = entry->second.collection.find(id);
    return row == entry->second.collection.end() ? std::nullopt : std::optional(row->second.dom);
}

namespace AllianceTradeDetailsVariant {

// Builds the markup for one resource in the trade view. A row without a resource still yields a
// complete slider, with empty image and name and a tax of 0.
Markup getTradeSliderRML(const TradeRow& row) {
    const std::string image = row.resource ? row.resource->text("image"_k) : std::string();
    const std::string name = row.resource ? row.resource->text("name"_k) : std::string();
    const double tax = row.resource ? row.resource->row("group_data"_k).number("tax_rate"_k) : 0;
    // Despite its name, this holds the class that hides the tax and cap texts, and is empty for
    // tiered rows. The leading space separates it from the class before it, giving 'tax
    // invisible'.
    const std::string_view tiered = row.is_tiered_feature ? "" : " invisible";
    // Arguments fill the placeholders strictly by position. The row index recurs in the element
    // ids and in the script handlers, which ties each handler call to its own row, so a new
    // placeholder needs its argument at the matching place.
    return markup("<div id='tradeslider' class='tradeslider content_table_cell'><img src='{}'/><div>{}</div>"
                  "<input id='slider_{}' type='range' min='0' max='{}' step='1' value='0' "
                  "onchange='updateSliderInput({})'/><div class='tax{}'>alliancetradedetails_tax {}</div>"
                  "<input id='slider_text_{}' type='text' class='notranslate' value='{}' onclick='clickText({})' "
                  "onchange='updateTextInput({})'/><div id='cap_text_{}' class='cap{}'>0</div></div>",
                  image, name, row.index, row.resource_cap, row.index, tiered, taxText(tax), row.index,
                  row.is_tiered_feature ? row.amount_text : std::string("0"), row.index, row.index, row.index, tiered);
}

} // namespace AllianceTradeDetailsVariant

// Opens the alliance page first and then moves on to the option, if params names one as text. The
// callback comes last, within the same call, and may be empty.
void AllianceGotoDestination::go(std::string_view, const Value& params, OnFinish onFinish) {
    AllianceScreens::OpenAlliancePage();
    if (params["option"_k].isText())
        RequirementFlow::GotoAllianceOption(params["option"_k].view());
    if (onFinish)
        onFinish();
}

} // namespace veldrane
