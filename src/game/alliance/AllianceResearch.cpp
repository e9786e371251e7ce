/*
 * Tracks an alliance's progress in its research and works out what members may donate to it.
 * Updates pass through AllianceResearch::_update, which drops stale ones, replaces the donations
 * and predicts the end of a running upgrade; GetLevel and GetItemDonationCount then read the
 * record of the player's own alliance. The donation helpers pick a limit from the research's
 * category or else the member's rank, and the panel and the badge take their numbers from that
 * limit's counter. The panel's countdown is shared through Runtime, so setting up one panel closes
 * the countdown of the last.
 */
#include "game/alliance/AllianceResearch.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Toasts.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/city/City.h"
#include "game/city/buffs/TimedResetLimit.h"
#include "game/city/empire/ActionCount.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace veldrane {

namespace {

const AllianceController& alliance() {
    return AllianceController::GetInstance();
}

const Research* researchOf(std::string_view uidOrId) {
    return Research::Get(uidOrId);
}

bool isOwnAlliance(const AllianceResearch& record) {
    return alliance().hasAlliance() && record.alliance_id() == alliance().getAllianceId();
}

struct DonationState {
    bool inProgress = false;
};

const AllianceResearchLimit* limitNamed(std::string_view uid) {
    return uid.empty() ? nullptr : AllianceResearchLimit::GetByUID(uid);
}

std::optional<std::string> categoryLimit(std::string_view category) {
    return AllianceResearchCategoryLimit::GetLimitByCategory(category);
}

// `lower` has to be in lower case already, since only `text` is folded: "PI" matches "pi", but
// nothing would match "PI" passed as `lower`. Taking `a` as unsigned char keeps std::tolower
// defined for bytes above 127.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    return std::ranges::equal(text, lower, [](unsigned char a, char b) { return std::tolower(a) == b; });
}

/// The countdown of the donation panel that is shown.
struct DonationCountdown {
    Ref<CountDownTimer> timer;
};

/// What is left of the day's donations under the limit. A counter whose day has run out counts no uses, even while the
/// kingdom still sends it with the last day's count.
double remainingOf(const TimedResetLimit& limit) {
    return std::max(0.0, limit.getMaxLimitWithBonus() - limit.getActiveTimesUsed());
}

} // namespace

namespace AllianceResearchCategoryLimit {

// The first row that names the category wins. A row whose limit is empty gives an empty string
// rather than nothing, and getAllianceResearchLimit treats the two differently.
std::optional<std::string> GetLimitByCategory(std::string_view category) {
    const StaticClass* limits = StaticData::FindClass("AllianceResearchCategoryLimit");
    if (!limits)
        return std::nullopt;
    for (const StaticData* row : limits->GetAll())
        if (row->text("category"_k) == category)
            return row->text("limit"_k);
    return std::nullopt;
}

} // namespace AllianceResearchCategoryLimit

std::optional<CountMap> AllianceResearchFavorDonation::getCostsForCity() const {
    const std::optional<Actions> actions = getActions();
    if (!meetsRequirements() || !actions)
        return std::nullopt;
    const Ref<EmpireActionCount>& counter = actions->empire_action_count;
    if (counter && !counter->canUse())
        return std::nullopt;
    // Each counted donation adds the increments once, up to the cap; a cap of -1 leaves them uncapped.
    double factor = 0;
    if (counter) {
        factor = counter->getActionsDoneInThisDuration();
        const double cap = number("increment_cap"_k, -1);
        if (cap >= 0)
            factor = std::min(factor, cap);
    }
    // With a base cost of 100, an increment of 50, a cap of 3 and five donations done, the factor
    // is 3 and the cost 250. Without a counter the factor is 0 and the base cost stands.
    CountMap costs = counts("base_costs"_k);
    for (const auto& [uid, increment] : counts("cost_increments"_k))
        costs[uid] += increment * factor;
    return costs;
}

// Currencies among the requirements are left out of the check, so true does not mean that the
// player can pay.
bool AllianceResearchFavorDonation::meetsRequirements() const {
    CountMap requirements;
    for (const auto& [uid, value] : counts("requirements"_k))
        if (!Currency::GetByUID(uid))
            requirements[uid] = value;
    return StaticData::RequireAll(requirements);
}

std::optional<AllianceResearchFavorDonation::Actions> AllianceResearchFavorDonation::getActions() const {
    const std::string uid = text("action_count_uid"_k);
    const ActionCount* action = uid.empty() ? nullptr : ActionCount::GetByUID(uid);
    if (!action)
        return std::nullopt;
    // The counter may be null while the action is not, so callers have to test it on its own.
    return Actions{action, EmpireActionCount::GetByActionUID(uid)};
}

Ref<AllianceResearch> AllianceResearch::GetForAlliance(int researchId) {
    return alliance().hasAlliance() ? Get(alliance().getAllianceId(), researchId) : nullptr;
}

int AllianceResearch::GetLevel(std::string_view researchUidOrId) {
    const Research* definition = researchOf(researchUidOrId);
    const Ref<AllianceResearch> record = definition ? GetForAlliance(definition->id()) : nullptr;
    if (!record)
        return 0;
    // The stored level already counts the running upgrade: a record at level 5 with a start time
    // gives 4, and 5 once `starts` is cleared.
    return record->level() - (record->starts() > 0 ? 1 : 0);
}

// 0 stands for an unknown research or a missing record as well as for no donations.
double AllianceResearch::GetItemDonationCount(std::string_view researchUidOrId, std::string_view uid) {
    const Research* definition = researchOf(researchUidOrId);
    const Ref<AllianceResearch> record = definition ? GetForAlliance(definition->id()) : nullptr;
    return record ? record->field("donations"_k)[Key(uid)].number() : 0;
}

int AllianceResearch::NumMastered() {
    int mastered = 0;
    for (const Ref<AllianceResearch>& record : GetAll()) {
        const Research* definition = record->research();
        // Levels that the city has not revealed yet are not there to be reached.
        if (definition && GetLevel(definition->uid()) >= Research::MaxLevelForResearch(definition->uid()))
            ++mastered;
    }
    return mastered;
}

bool AllianceResearch::_expectByKey(int researchId, const Value& expectation) {
    if (!alliance().hasAlliance())
        return false;
    // The key is the alliance id, a dot and the research id, such as "12.34", in the order in
    // which alliance_id() and research_id() read its parts.
    Class()._expectByKey(std::to_string(alliance().getAllianceId()) + "." + std::to_string(researchId), expectation);
    return true;
}

const Research* AllianceResearch::research() const {
    return Research::Get(research_id());
}

bool AllianceResearch::isResearching() const {
    return ends() && *ends() > serverTime();
}

bool AllianceResearch::isActive() const {
    return completion_time() > serverTime();
}

double AllianceResearch::getPower() const {
    const Research* definition = research();
    if (!definition || !isOwnAlliance(*this))
        return 0;
    // An upgrade under way adds no power yet: level 5 with an end time gives the power of level 4.
    return definition->levelData(getMaxUnlockedLevel()).number("power"_k);
}

std::vector<std::string> AllianceResearch::getItemSpeedupTiers() const {
    const Research* definition = research();
    // While level 5 is being researched the highest unlocked level is 4, so these are the tiers of
    // level 5; at rest on level 5 they are those of level 6.
    return definition ? definition->speedupTiers(getMaxUnlockedLevel() + 1) : std::vector<std::string>();
}

std::optional<std::string> AllianceResearch::getMaxSpeedupTier() const {
    std::vector<std::string> tiers = getItemSpeedupTiers();
    return tiers.empty() ? std::nullopt : std::optional(std::move(tiers.front()));
}

std::string AllianceResearch::getCategory() const {
    const Research* definition = research();
    return definition ? definition->text("category"_k) : std::string();
}

void AllianceResearch::makeCompletionToast() const {
    const Research* definition = research();
    if (!definition || !has("definition"_k))
        return;
    Toasts::pushToast(
        "toast_alliance_research_complete_title",
        localize("toast_alliance_research_complete_description", {{"research_name", localize(definition->getName())}}),
        definition->text("image_active"_k));
}

// The order of the steps matters, as each reads what the ones before have stored. With an upgrade
// from 100 to 200 on record, a server delta for 50 to 90 is dropped, while one that repeats 100 to
// 200 goes through.
bool AllianceResearch::_update(const Delta& what) {
    // An older word about an earlier upgrade must change nothing: no donations, no toast.
    if (what.isFromServer() && starts() > 0 && ends() && what.number("starts"_k) > 0 && what.number("ends"_k) > 0 &&
        what.number("starts"_k) < starts() && what.number("ends"_k) < *ends())
        return false;
    // Has to be read before the base class applies the delta, which may clear `ends`.
    const bool hadEnds = ends().has_value();
    // An upgrade ends when `ends` is sent as false. The test further down also asks that the field
    // be there, so a delta that leaves it out raises no toast.
    const bool endsNow = !what.field("ends"_k).truthy() && (!what.has("ends"_k) || what.field("ends"_k) == false);
    if (!SyncedData::_update(what))
        return false;
    // A server delta without a table of donations empties the stored ones, whereas a local delta
    // leaves them alone unless it carries the field.
    if (what.isFromServer() || what.has("donations"_k))
        write("donations"_k, what.field("donations"_k).isTable() ? what.field("donations"_k) : Value());
    // The delta predicted below takes this path too, so the toast need not wait for word from the
    // server. Once `ends` is gone hadEnds is false, and a repeated false raises no second toast.
    if (hadEnds && endsNow && what.has("ends"_k)) {
        _unpredict();
        makeCompletionToast();
    }
    if (const Research* definition = research())
        write("definition"_k, definition->levelData(level()).values());
    // The predicted delta clears `starts` and `ends` at the end time, which makes GetLevel count
    // the new level. A record that is not being researched drops its prediction, so that one left
    // from an earlier end time cannot strike.
    if (isResearching())
        _predict(*ends(), {{"starts", false}, {"ends", false}});
    else
        _unpredict();
    return true;
}

// The fields are emptied first, so code that still holds the record finds no level or definition
// in it. alliance_id() and research_id() read the key and do not depend on these fields.
void AllianceResearch::_delete() {
    for (const Key field : {"alliance_id"_k, "research_id"_k, "level"_k, "definition"_k})
        write(field, {});
    SyncedData::_delete();
}

namespace AllianceResearchUtils {

bool isResearchAllianceResearch(int researchId) {
    const Research* research = Research::Get(researchId);
    return research && research->scope() == Research::kScopeAlliance;
}

bool isDonatable(std::string_view kind) {
    return equalsIgnoringCase(kind, "resource") || equalsIgnoringCase(kind, "pi");
}

std::vector<Ref<AllianceResearch>> getAllResearchesInProgress() {
    std::vector<Ref<AllianceResearch>> running;
    if (!alliance().hasAlliance())
        return running;
    // The clock is not asked: a record whose completion time has passed still fills a place in the
    // queue until its times change. Equal times, such as two zeros, mean that nothing runs.
    for (const Ref<AllianceResearch>& record : AllianceResearch::GetAll())
        if (isOwnAlliance(*record) && record->completion_time() > record->start_time() &&
            isResearchAllianceResearch(record->research_id()))
            running.push_back(record);
    return running;
}

int getResearchQueueMax() {
    if (!alliance().hasAlliance())
        return 0;
    const Ref<AllianceBonus> bonus = AllianceBonus::Get(std::to_string(alliance().getAllianceId()));
    // One research may run without the bonus, and a bonus of 1 makes it two. A missing bonus
    // record counts as 0.
    return kResearchMax + (bonus ? Value(bonus->getBonus(kResearchQueueBonusName)).integer() : 0);
}

bool isResearchQueueFull() {
    // Without an alliance both sides are 0, so the queue counts as full.
    return static_cast<int>(getAllResearchesInProgress().size()) >= getResearchQueueMax();
}

Ref<AllianceResearch> getResearchInProgressByUID(std::string_view researchUid) {
    for (const Ref<AllianceResearch>& record : getAllResearchesInProgress())
        if (record->research() && record->research()->uid() == researchUid)
            return record;
    return nullptr;
}

Ref<AllianceResearch> getLeastTimeRemainingResearchInProgress() {
    Ref<AllianceResearch> least;
    for (const Ref<AllianceResearch>& record : getAllResearchesInProgress())
        if (!least || record->completion_time() < least->completion_time())
            least = record;
    return least;
}

void setDonationInProgress(bool inProgress) {
    Runtime::get<DonationState>().inProgress = inProgress;
}

bool hasDonationInProgress() {
    return Runtime::get<DonationState>().inProgress;
}

double getDonationPercentage(const Fields& levelRow) {
    double percent = SheetConstants::GetNumber("ALLIANCE", "ALLIANCE_RESEARCH_DONATION_PERCENT", 1);
    if (levelRow.number("donation_percent"_k) > 0)
        percent = levelRow.number("donation_percent"_k);
    // Only the base share is held to 1, not the result: 0.2 with a province bonus of 0.5 gives
    // 0.3, and 1 with the same bonus gives 1.5.
    percent = std::min(percent, 1.0);
    const Ref<ProvinceBonus> province = ProvinceBonus::Get(alliance().record()["province_id"_k].integer());
    return percent * (1 + (province ? province->getBonus("alliance_donate_multiplier_test_bonus") : 0));
}

const AllianceResearchLimit* getAllianceResearchLimit(const Research* research) {
    if (!alliance().hasAlliance())
        return nullptr;
    if (research) {
        // A category that is listed settles the matter, even when its limit's uid is empty or
        // leads to no row. The rank's limit serves a category that is not listed, or a call
        // without a research.
        if (const std::optional<std::string> limit = categoryLimit(research->text("research_category"_k)))
            return limitNamed(*limit);
    }
    const AllianceRank* rank = AllianceRank::Get(alliance().getMemberRank());
    return rank ? limitNamed(rank->alliance_research_limit_uid()) : nullptr;
}

bool HasUsedLimit() {
    const TimedResetLimit* limit = getAllianceResearchLimit();
    return limit && limit->getActiveTimesUsed() > 0;
}

const StaticData* getDonatableDefinition(std::string_view uid, std::string_view kind) {
    if (equalsIgnoringCase(kind, "resource"))
        return Currency::GetByUID(uid);
    if (equalsIgnoringCase(kind, "pi"))
        return FavorItem::GetByUID(uid);
    return nullptr;
}

// A resource without a current city counts as 0, while an item that the player has none of gives
// nothing, so callers have to allow for both.
std::optional<double> getDonatableOwnedAmount(const StaticData* definition, std::string_view kind) {
    if (!definition)
        return std::nullopt;
    if (equalsIgnoringCase(kind, "resource")) {
        const Ref<City> city = City::current();
        return city ? city->getResourceByUID(definition->uid()) : 0;
    }
    if (equalsIgnoringCase(kind, "pi")) {
        const double owned = EmpireInventory::CountItem(definition->uid());
        return owned > 0 ? std::optional(owned) : std::nullopt;
    }
    return std::nullopt;
}

void setUpDonationInfo(UIDocument* document, const Research* research) {
    DonationCountdown& countdown = Runtime::get<DonationCountdown>();
    // The old countdown is closed before the document is checked, so a call with null just stops
    // it, and a set-up that fails leaves no timer writing into an earlier panel.
    if (countdown.timer)
        countdown.timer->close();
    countdown.timer.reset();
    if (!document)
        return;
    const Ref<rml::Element> text = document->GetElementById("daily_donation_text");
    const Ref<rml::Element> container = document->GetElementById("countdown_container");
    const Ref<rml::Element> timer = document->GetElementById("countdown_timer");
    if (!text || !container || !timer) {
        log::warning("Document does not contain donation_info component. Quit.");
        return;
    }
    const TimedResetLimit* limit = getAllianceResearchLimit(research);
    const double max = limit ? limit->getMaxLimitWithBonus() : 0;
    // Uses of a day that has run out are not counted, though the kingdom drops them only at the next donation.
    const double used = limit ? limit->getActiveTimesUsed() : 0;
    text->SetInnerText(localize("daily_donation_text", {{"cur", used}, {"max", max}}));
    container->SetClass("hide", used <= 0);
    // While donations are left the time is when the day's count starts again, not a wait for the next one.
    if (const Ref<rml::Element> label = document->GetElementById("countdown_label"))
        label->SetInnerText(
            localize(used < max ? "research_details_donations_count_reset" : "research_details_donations_reset"));
    if (used <= 0 || !limit || limit->getRemainingDurationSeconds() <= 0)
        return;
    countdown.timer =
        make<CountDownTimer>(Ref<rml::Document>(document), timer, limit->getRemainingDurationSeconds(),
                             [text = Weak<rml::Element>(text), container = Weak<rml::Element>(container), limit] {
                                 // When the time is up the panel goes back to 0 used, with the
                                 // maximum read afresh because its bonus may have changed. The
                                 // elements are held weakly, and one that is gone by then is
                                 // skipped.
                                 if (const Ref<rml::Element> shown = text.lock())
                                     shown->SetInnerText(localize(
                                         "daily_donation_text", {{"cur", 0}, {"max", limit->getMaxLimitWithBonus()}}));
                                 if (const Ref<rml::Element> box = container.lock())
                                     box->SetClass("hide", true);
                             });
}

double GetBadgeCount() {
    if (!alliance().hasAlliance())
        return 0;
    // Keyed by the limit's buff, so that limits which share a counter are counted once: a rank's
    // limit and a category's on the same buff with 3 left add 3, not 6.
    std::map<std::string, double, std::less<>> remaining;
    if (const TimedResetLimit* own = getAllianceResearchLimit())
        remaining[own->getBuffUid()] = remainingOf(*own);
    for (const ResearchCategory* category : ResearchCategory::GetAll()) {
        if (!ResearchCategory::isLocationSpecific(category, "alliance") || category->hidden())
            continue;
        // A category without a limit of its own adds nothing, as its donations fall under the
        // rank's limit, which is counted above.
        if (const std::optional<std::string> uid = categoryLimit(category->uid()))
            if (const TimedResetLimit* limit = limitNamed(*uid))
                remaining[limit->getBuffUid()] = remainingOf(*limit);
    }
    double count = 0;
    for (const auto& [buff, left] : remaining)
        count += left;
    return count;
}

} // namespace AllianceResearchUtils

} // namespace veldrane
