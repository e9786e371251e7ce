/*
 * Turns quest definitions and the player's quest records into packed quests and reward rows, finds
 * the place in the city where a quest can be worked on, and keeps the timers for quest generation
 * and the quest streak. Setup binds the quest hooks at once but arms the timers only on the first
 * begin of the city scene. The timers read their spans from the shared QuestLimits, so the sheet
 * settings are loaded before scheduling, and later record changes move the deadlines. Packing runs
 * in layers: the definition first, then status and claim, then the timed record's own fields. The
 * click path derives a building and slot from the packed quest, then asks the camera helpers for a
 * target.
 */
#include "game/quests/UlvQuestController.h"

#include "base/Strings.h"
#include "framework/core/events/EventManager.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/engine/GameTimer.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/Globals.h"
#include "game/app/PlayerContext.h"
#include "game/app/QuestLimits.h"
#include "game/app/flow/ResumeController.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/bars/ResourceHelper.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/cityscene/CameraUtils.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/hud/GameAppDelegate.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/military/troops/Unit.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/Quest.h"
#include "game/quests/model/QuestHooks.h"
#include "game/quests/model/TimedQuestRecords.h"
#include "game/quests/screens/QuestScreens.h"
#include "platform/app/ServerTime.h"

#include <map>

namespace veldrane {
namespace {

// Joins a reward kind to its picture and text key. The views point at string literals, so entries
// can be handed out without copying.
struct RewardKind {
    std::string_view kind;
    /// A resource's small image when this is empty.
    std::string_view image;
    std::string_view nameKey;
};

// A kind passed to addKind in getRewardsForQuest must have an entry here, because that code
// dereferences the looked-up name key without a check.
constexpr RewardKind kRewardKinds[] = {
    {"favor", "favor.png", "questcontroller_reward_favor"},
    {"food", "", "questcontroller_reward_food"},
    {"wood", "", "questcontroller_reward_wood"},
    {"stone", "", "questcontroller_reward_stone"},
    {"ore", "", "questcontroller_reward_ore"},
    {"coin", "", "questcontroller_reward_coin"},
    {"loyalty", "loyalty_icon.png", "questcontroller_reward_loyalty"},
    {"glory", "glory_icon.png", "questcontroller_reward_glory"},
    {"power", "power_icon.png", "questcontroller_reward_power"},
    {"heroxp", "hero_xp_s.png", "questcontroller_reward_heroxp"},
    {"queststreak", "vip_icon.png", "questcontroller_reward_queststreak"},
    {"giftbar", "gift_icon.png", "questcontroller_reward_giftbar"},
};

// Amounts that PackQuest sets to zero before it reads the rewards, so these keys exist in every
// pack even when the quest gives none of them.
constexpr std::string_view kAmountFields[] = {"coin",   "food",    "wood",        "stone", "ore",
                                              "heroxp", "loyalty", "queststreak", "glory", "favor"};

constexpr std::string_view kBuildCategory = "quest_category_build";

// The pointer leads into the constant table, so it stays valid for the whole run; null means the
// kind is not listed.
const RewardKind* rewardKind(std::string_view kind) {
    for (const RewardKind& entry : kRewardKinds) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

// A missing key counts as zero. CanAutoCompleteType also uses this to read VIP benefits.
double badge(const CountMap& counts, std::string_view key) {
    const auto found = counts.find(key);
    return found != counts.end() ? found->second : 0;
}

// Without a current empire the map is empty, so the badge amounts built from it come out as zero
// instead of failing.
CountMap badgeCounts() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->getBadgeCounts() : CountMap{};
}

bool inAlliance() {
    return PlayerContext::hasAlliance();
}

// Finds the named group or appends an empty one, which keeps groups in the order of first use. Use
// the returned reference at once: a later call may add a group and move the entries.
std::vector<QuestItemEntry>& group(PackedQuest& pack, std::string_view name) {
    for (auto& [groupName, entries] : pack.items) {
        if (groupName == name)
            return entries;
    }
    return pack.items.emplace_back(std::string(name), std::vector<QuestItemEntry>{}).second;
}

// The part of the uid before the first underscore decides where the reward goes. For example
// "cur_food" with 500 sets amounts["food"] to 500, while a uid starting with "gi" is appended
// whole to the craft_item group. A repeated currency overwrites the earlier amount, but repeated
// items stay as separate entries. A "craft" uid that is neither a resource nor a gem adds nothing.
void sortReward(PackedQuest& pack, const std::string& uid, double amount) {
    const std::vector<std::string> parts = strings::split(uid, "_");
    // The view points into parts, which therefore has to outlive it.
    const std::string_view kind = parts.empty() ? std::string_view() : std::string_view(parts[0]);
    if (kind == "cur") {
        if (parts.size() > 1)
            pack.amounts[parts[1]] = amount;
    } else if (kind == "gi") {
        group(pack, "craft_item").push_back({uid, amount});
    } else if (kind == "craft") {
        if (CraftResource::GetByUID(uid))
            group(pack, "craft_resource").push_back({uid, amount});
        else if (CraftGem::GetByUID(uid))
            group(pack, "craft_gem").push_back({uid, amount});
    } else {
        group(pack, "store_item").push_back({uid, amount});
    }
}

// A type outside 1 to 4 gives null, which getRewardsForQuest takes to mean that there is no drop
// row.
const StaticData* dropOf(int dropType, int dropId) {
    switch (dropType) {
    case 1: return CraftGem::Get(dropId);
    case 2: return CraftResource::Get(dropId);
    case 3: return CraftCore::Get(dropId);
    case 4: return CraftPiece::Get(dropId);
    default: return nullptr;
    }
}

// Quality 0 and a quality without a record both give 1, which leaves amounts unchanged. If several
// records share the quality, the last one wins.
double resourceFactor(int quality) {
    double factor = 1;
    if (quality == 0)
        return factor;
    for (const QuestQuality* record : QuestQuality::GetAll()) {
        if (record->quality() == quality)
            factor = record->resource();
    }
    return factor;
}

// Only these three buildings have a location for training or healing; for others the empty result
// makes workIsRunning answer false.
std::optional<int> trainingLocation(std::string_view buildingUid) {
    if (buildingUid == "building_c_urban_barracks")
        return Unit::LocationId::BARRACK;
    if (buildingUid == "building_u_wall")
        return Unit::LocationId::WALL;
    if (buildingUid == "building_c_urban_hospital")
        return Unit::LocationId::HOSPITAL;
    return std::nullopt;
}

/// Whether the work that the quest asks for is under way already.
bool workIsRunning(const MapScene& scene, const PackedQuest& quest, const BuildingSlotPair& pair) {
    // May be null; the branches that use the city test it first. Building work is read from the
    // scene and does not need it.
    const Ref<City> city = City::current();
    if (quest.category == kBuildCategory)
        return scene.getConstructingBuildingSlotId().has_value();
    if (quest.category == "quest_category_research")
        return city && city->isResearchBusy();
    if (quest.category == "quest_category_craft") {
        const Ref<SyncedCrafting> crafting = city ? SyncedCrafting::Get(city->id()) : nullptr;
        return crafting && crafting->isCrafting();
    }
    if (quest.category == "quest_category_train") {
        const std::optional<int> location = trainingLocation(pair.uid);
        return city && location && city->getTrainOrHealAtLocation(*location);
    }
    return false;
}

// Copies the references into a list of the base type, so that callers can treat daily, alliance
// and VIP records alike.
template <class Record> std::vector<Ref<TimedQuestRecord>> recordsOf() {
    std::vector<Ref<TimedQuestRecord>> records;
    for (const Ref<Record>& record : Record::GetAll())
        records.emplace_back(record);
    return records;
}

// An empty optional means an unknown kind, while a known kind without records gives an empty list.
// getTimedQuestsByType reports an error only for the first.
std::optional<std::vector<Ref<TimedQuestRecord>>> timedRecords(std::string_view kind) {
    if (kind == g_kDailyQuest)
        return recordsOf<DailyQuest>();
    if (kind == g_kAllianceQuest)
        return recordsOf<AllianceQuest>();
    if (kind == g_kVipQuest)
        return recordsOf<VipQuest>();
    return std::nullopt;
}

// Anything but daily or alliance falls through to the VIP item, so the kind has to be checked
// beforehand, as getTimedQuestsByType does through timedRecords.
std::optional<RefreshItemEntry> refreshItems(std::string_view kind) {
    const auto [type, key] = kind == g_kDailyQuest ? std::pair{FavorItem::kTypeRefreshDaily, "daily_refresh_items"}
                             : kind == g_kAllianceQuest
                                 ? std::pair{FavorItem::kTypeRefreshAlliance, "alliance_refresh_items"}
                                 : std::pair{FavorItem::kTypeRefreshVip, "vip_refresh_items"};
    const FavorItem* item = FavorItem::getItem(type);
    if (!item)
        return std::nullopt;
    // Owning none still gives an entry with count 0; only a missing catalogue item gives no entry.
    const Ref<EmpireInventory> owned = EmpireInventory::GetByItemId(item->id());
    return RefreshItemEntry{.key = key, .count = owned ? owned->item_count() : 0, .item_name = item->getName()};
}

// Without a QUEST namespace the limits keep the values they already have.
void readSettings() {
    const Fields settings = SheetConstants::Namespace("QUEST");
    if (!settings.exists())
        return;
    QuestLimits& limits = QuestLimits::GetInstance();
    limits.g_kQuestTimeSpan = settings.number("QUEST_TIME_LIMIT"_k);
    limits.g_kDailyQuestLimit = settings.integer("DAILY_QUEST_LIMIT"_k);
    limits.g_kAllianceQuestLimit = settings.integer("ALLIANCE_QUEST_LIMIT"_k);
    limits.g_kVipQuestLimit = settings.integer("VIP_QUEST_LIMIT"_k);
    limits.g_kQuestStreakTimeLimit = settings.number("QUEST_STREAK_TIME_LIMIT"_k);
}

// Zero when there is no period record, which makes the generation deadline equal to the bare time
// span.
double periodStart() {
    const Ref<DailyQuestTime> period = DailyQuestTime::Get();
    return period ? period->start() : 0;
}

void bindHooks() {
    // Uses the same calculation as the click itself, so a quest counts as actionable exactly when
    // the click status is something other than kNoCamera.
    QuestHooks::SetIsActionable([](const PackedQuest& quest) {
        return UlvQuestController::getClickStatusArgs(quest).status != CameraUtils::kNoCamera;
    });
    QuestHooks::SetGoToQuest([](const PackedQuest& quest) {
        UlvQuestController::gotoQuest(quest);
        if (const Ref<UINavScene> nav = UINavScene::GetInstance())
            nav->closeNavScene("City");
    });
    // The pack comes in by value and is returned with power and recommended buildings taken from
    // the definition.
    QuestHooks::SetPostPack([](const EmpireQuest*, const Quest& definition, PackedQuest pack) {
        pack.power = definition.power();
        pack.recommended_buildings = definition.recommendedBuildings();
        return pack;
    });
    // The update can suppress the toast with force_no_toast. A record without a definition shows
    // none either, as there is no name to put in it.
    QuestHooks::SetHasCompleted([](const EmpireQuest& record, const Value& delta) {
        const Quest* definition = record.definition();
        if (delta["force_no_toast"_k].truthy() || !definition)
            return;
        Toasts::pushToast("toast_empire_quest_complete", UlvQuestController::CompletionMarkup(definition->name()),
                          "empire_quest_icon.png", Sounds::questCityQuestDone);
    });
}

} // namespace

void UlvQuestController::init() {
    bindHooks();
    g_appDelegate().addPiece(HudPiece::RecommendedQuest, QuestScreens::kQuestBar);
    _connections += ResumeController::GetInstance().registerFor(ResumeController::kActiveNotif, [] { onActive(); });
    // The city's first begin comes once the session's records have arrived, which the timers are set from.
    _connections +=
        EventManager::AddListener(EventManager::Event::FirstBeginCityScene, guard([this] { initQuestGenTimer(); }));
}

// The exchange sets the flag and returns its old value, so a second call leaves at once and
// neither timers nor listeners are doubled.
void UlvQuestController::initQuestGenTimer() {
    if (std::exchange(_timersArmed, true))
        return;
    // Has to come before the scheduling below, which adds these limits to the start times. The
    // reference taken next is to the same shared object that was just filled.
    readSettings();
    const QuestLimits& limits = QuestLimits::GetInstance();
    // Registered before the timer exists; _updateTimer returns early while gen_timer is still
    // null.
    _connections += DailyQuestTime::_addClassListener(guard([this] { _updateTimer(); }));
    // The deadline is start plus span: a period starting at 1000 with a span of 600 is due at
    // 1600.
    gen_timer = GameTimer::scheduleTimer(periodStart() + limits.g_kQuestTimeSpan);
    _connections += gen_timer->addListener(generateQuests);
    _connections += QuestStreakTime::_addClassListener(guard([this] { _updateQuestStreakTimer(); }));
    quest_streak_timer = GameTimer::scheduleTimer(QuestStreakTime::GetStartTime() + limits.g_kQuestStreakTimeLimit);
    _connections += quest_streak_timer->addListener(resetQuestStreak);
}

// Cancels the old deadline before setting the new one. The same timer object is kept, so the
// generateQuests listener added at setup remains attached.
void UlvQuestController::_updateTimer() {
    if (!gen_timer)
        return;
    gen_timer->cancel();
    gen_timer->schedule(periodStart() + QuestLimits::GetInstance().g_kQuestTimeSpan);
}

// Moves the streak deadline when the streak record changes, again reusing the timer so that
// resetQuestStreak stays its listener.
void UlvQuestController::_updateQuestStreakTimer() {
    if (!quest_streak_timer)
        return;
    quest_streak_timer->cancel();
    quest_streak_timer->schedule(QuestStreakTime::GetStartTime() + QuestLimits::GetInstance().g_kQuestStreakTimeLimit);
}

// Only sends the request; no quest is created or changed here.
void UlvQuestController::generateQuests() {
    NetController::GetInstance().netRequest(
        {.controller = "timed_quest", .action = "check_quest_gen", ._noqueue = true});
}

void UlvQuestController::resetQuestStreak() {
    NetController::GetInstance().netRequest(
        {.controller = "timed_quest", .action = "reset_quest_streak", ._noqueue = true});
}

// The alliance amount is forced to zero outside an alliance, even if the empire's counts still
// hold one.
CompletedQuestBadges UlvQuestController::getCompletedQuestBadgeAmounts() const {
    const CountMap counts = badgeCounts();
    return {
        .empire = static_cast<int>(badge(counts, "BADGE_EMPIRE_QUEST_COMPLETE")),
        .daily = static_cast<int>(badge(counts, "BADGE_DAILY_QUEST_COMPLETE")),
        .alliance = inAlliance() ? static_cast<int>(badge(counts, "BADGE_ALLIANCE_QUEST_COMPLETE")) : 0,
        .vip = static_cast<int>(badge(counts, "BADGE_VIP_QUEST_COMPLETE")),
    };
}

// Completed is the sum over the four kinds, so 2 empire, 1 daily, 0 alliance and 3 VIP give 6. The
// other fields come from separate COUNT badges and are not reduced by the completed ones.
QuestBadgeAmounts UlvQuestController::getQuestBadgeAmounts() const {
    const CompletedQuestBadges completed = getCompletedQuestBadgeAmounts();
    const CountMap counts = badgeCounts();
    return {
        .completed = completed.empire + completed.daily + completed.alliance + completed.vip,
        .daily = static_cast<int>(badge(counts, "BADGE_DAILY_QUEST_COUNT")),
        .alliance = inAlliance() ? static_cast<int>(badge(counts, "BADGE_ALLIANCE_QUEST_COUNT")) : 0,
        .vip = static_cast<int>(badge(counts, "BADGE_VIP_QUEST_COUNT")),
    };
}

// Adds up the power of claimed quests. The claimed value is only tested, not multiplied: with
// powers 50 and 30 and only the first claimed, the result is 50.
double UlvQuestController::GetPower() {
    double power = 0;
    for (const Ref<EmpireQuest>& record : EmpireQuest::GetAll()) {
        if (const Quest* definition = record->definition(); definition && record->claimed() > 0)
            power += definition->power();
    }
    return power;
}

// Fills in what the definition alone can tell. Status and claim are added by packQuestData, and
// times, quality and drop by packDailyQuestData.
PackedQuest UlvQuestController::PackQuest(const QuestDefinition& definition) {
    PackedQuest pack{
        .quest_id = definition.id(),
        .uid = definition.uid(),
        .name = definition.name(),
        .category = definition.category(),
        .task = definition.task(),
        .quest_type = definition.questType(),
        .image = definition.image(),
        .description = definition.description(),
        .long_desc = definition.longDesc(),
        .duration = definition.duration(),
        .priority = definition.priority(),
        .power = definition.power(),
        .requirements = definition.requirements(),
        .recommended_buildings = definition.recommendedBuildings(),
    };
    // Must run before the rewards are sorted in, or the zeros would wipe out the real amounts.
    for (const std::string_view field : kAmountFields)
        pack.amounts[std::string(field)] = 0;
    for (const auto& [uid, amount] : definition.reward())
        sortReward(pack, uid, amount);
    return pack;
}

// The status is stored as given; packDailyQuestData may still change it when a started quest has
// run out.
PackedQuest UlvQuestController::packQuestData(int status, int claimed, const QuestDefinition& definition) const {
    PackedQuest pack = PackQuest(definition);
    pack.status = status;
    pack.claimed = claimed;
    return pack;
}

// Three outcomes: nothing for an unlisted kind, the table's own picture if it has one, and
// otherwise the small resource image looked up by the kind's name.
std::optional<std::string> UlvQuestController::imageNameForRewards(std::string_view kind) const {
    const RewardKind* entry = rewardKind(kind);
    if (!entry)
        return std::nullopt;
    if (!entry->image.empty())
        return std::string(entry->image);
    return ResourceHelper::imageNameForResource(kind, true);
}

std::optional<std::string> UlvQuestController::localizeKeyForRewards(std::string_view kind) const {
    const RewardKind* entry = rewardKind(kind);
    return entry ? std::optional(std::string(entry->nameKey)) : std::nullopt;
}

// Builds the rows in display order: drop, items, then the scaled amounts. Items keep their own
// amount and the drop counts as 1. Favor, power, loyalty, glory, streak and gift bar are
// multiplied by the quality factor, hero experience and currencies by the empire level as well.
// With a factor of 1.5 at level 10, 100 heroxp shows as 1500 and 100 loyalty as 150.
std::vector<QuestRewardRow> UlvQuestController::getRewardsForQuest(const PackedQuest& quest) const {
    std::vector<QuestRewardRow> rows;
    const double factor = resourceFactor(quest.quality);
    if (const StaticData* drop = dropOf(quest.drop_type, quest.drop_id)) {
        // Without a quality record the drop row is still added, only without a background.
        const CraftItemQuality* quality = CraftItemQuality::Get(quest.quality);
        rows.push_back({.name = drop->getName(),
                        .image = drop->getImage(),
                        .amount = 1,
                        .quality = quality ? std::optional(quality->background()) : std::nullopt});
    }
    for (const auto& [groupName, entries] : quest.items) {
        for (const QuestItemEntry& entry : entries) {
            // Entries whose uid has no static data are skipped, since there is no name or image to
            // show.
            if (const StaticData* item = StaticData::FetchByUID(entry.uid))
                rows.push_back({.name = item->getName(), .image = item->getImage(), .amount = entry.amount});
        }
    }

    const double level = Empire::getLevel();
    const Ref<SyncedUserVip> vip = SyncedUserVip::Get();
    // A player without a VIP record is treated as level 1 for the streak check below.
    const int vipLevel = vip ? vip->vip_level() : 1;
    // Kind selects the text and image, field the amount to read; they differ for the gift bar.
    // Zero or negative amounts add no row. The kind must be listed in kRewardKinds, while a
    // missing image merely becomes an empty string.
    const auto addKind = [&](std::string_view kind, std::string_view field, double multiplier) {
        const double value = quest.amount(field);
        if (value > 0)
            rows.push_back({.name = *localizeKeyForRewards(kind),
                            .image = imageNameForRewards(kind).value_or(""),
                            .amount = value * multiplier});
    };
    addKind("favor", "favor", factor);
    addKind("heroxp", "heroxp", factor * level);
    // Power is a member of the pack and not one of its amounts, so addKind cannot read it and the
    // row is built by hand.
    if (quest.power > 0)
        rows.push_back(
            {.name = "questcontroller_reward_power", .image = "power_icon.png", .amount = quest.power * factor});
    addKind("loyalty", "loyalty", factor);
    addKind("glory", "glory", factor);
    // Currencies are matched by internal name against the amounts that sortReward stored, and
    // bring their own name and image.
    for (const Currency* currency : Currency::GetAll()) {
        const double value = quest.amount(currency->getInternalName());
        if (value > 0)
            rows.push_back({.name = currency->name(), .image = currency->image(), .amount = value * factor * level});
    }
    // The streak reward is listed only from this VIP level on, whatever amount the quest holds.
    if (vipLevel >= SheetConstants::GetNumber("QUEST", "MIN_LEVEL_DAILY_STREAK", 0))
        addKind("queststreak", "queststreak", factor);
    addKind("giftbar", "gift_bar_points", factor);
    return rows;
}

// Returns the first recommended building that can be resolved; later ones are ignored, and no
// match gives an empty pair. The slot number tells getClickStatusArgs which way to go: 0 looks for
// the building, anything else asks for slots.
BuildingSlotPair UlvQuestController::GetBuildingSlotPairFromQuest(const PackedQuest& quest) {
    for (const auto& [key, number] : quest.recommended_buildings) {
        if (quest.category == kBuildCategory) {
            // For a build quest a number of 1 or less asks for one slot, while a higher number
            // gives 0 and so points at the building itself.
            if (Building::GetByUID(key))
                return {key, number <= 1 ? 1 : 0};
            // Strips the six characters of "count_", and the number then becomes the slots needed:
            // "count_building_u_wall" with 3 gives building_u_wall and 3, provided that building
            // is known.
            const std::string_view uid = key.starts_with("count_") ? std::string_view(key).substr(6) : key;
            if (uid != key && Building::GetByUID(uid))
                return {std::string(uid), static_cast<int>(number)};
        } else if (Building::GetByUID(key)) {
            return {key, 0};
        }
    }
    return {};
}

// Works out where a click on the quest would lead without moving the camera, so the actionable
// hook can call it as well.
CameraUtils::QuestStatus UlvQuestController::getClickStatusArgs(const PackedQuest& quest) {
    const BuildingSlotPair pair = GetBuildingSlotPairFromQuest(quest);
    const Ref<MapScene> scene = CitySceneContext::current();
    // The order matters: the scene is tested for null before it is asked about edit mode or passed
    // on. Work already under way also gives the default status, so the quest then offers no
    // target.
    if (pair.empty() || !scene || scene->inBuildingEditMode() || workIsRunning(*scene, quest, pair))
        return {};
    if (pair.slot_needed == 0)
        return CameraUtils::processClickQuestRequireBuilding(scene, pair.uid, quest.category == kBuildCategory);
    return CameraUtils::processClickSlotNeeded(scene, pair.uid, pair.slot_needed);
}

// Remembers the quest's uid before panning, and does so even if the status holds no target.
void UlvQuestController::gotoQuest(const PackedQuest& quest) {
    GetInstance()._goneToQuest = quest.uid;
    CameraUtils::panToQuest(getClickStatusArgs(quest));
}

// Does nothing until the quest bar document exists.
void UlvQuestController::onActive() {
    const Ref<UIDocument> questBar = g_appDelegate().g_recommended_quest();
    if (!questBar)
        return;
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    // Both the type and the name are checked, so a city scene under another name keeps its flick
    // running.
    if (const Ref<CityScene> city = active ? active.as<CityScene>() : nullptr; city && city->getName() == "City")
        city->endQuestBarFlick();
    callScript(questBar, "updateRecommendedQuest");
    callScript(questBar, "resumeHighlight", true);
}

// An unknown kind returns with an error text and no quests. Otherwise the quests come out grouped
// by definition, in ascending quest id, with records of one definition in their original order.
TimedQuestList UlvQuestController::getTimedQuestsByType(std::string_view kind) const {
    TimedQuestList list;
    const auto records = timedRecords(kind);
    if (!records) {
        list.info.error = "illegal quest type";
        return list;
    }
    std::map<int, std::vector<Ref<TimedQuestRecord>>> byDefinition;
    for (const Ref<TimedQuestRecord>& record : *records)
        byDefinition[record->quest_id()].push_back(record);
    for (const auto& [questId, ofDefinition] : byDefinition) {
        const TimedQuest* definition = TimedQuest::Get(questId);
        // Drops records whose definition is missing or belongs to another kind; they do not count
        // towards on_quest either.
        if (!definition || definition->questType() != kind)
            continue;
        for (const Ref<TimedQuestRecord>& record : ofDefinition) {
            list.quests.push_back(packDailyQuestData(*record, *definition));
            // Reads the record's own status, not the packed one. A started quest whose time has
            // run out is listed as completed but still sets on_quest.
            list.info.on_quest = list.info.on_quest || record->status() == g_kStarted;
        }
    }
    list.info.refresh_items = refreshItems(kind);
    return list;
}

// Gives the first started record, judged by its stored status, so one past its end time is still
// returned. Null stands for both an unknown kind and no started quest.
Ref<TimedQuestRecord> UlvQuestController::getInProgressQuestByType(std::string_view kind) const {
    const auto records = timedRecords(kind);
    if (!records)
        return nullptr;
    for (const Ref<TimedQuestRecord>& record : *records) {
        if (record->status() == g_kStarted)
            return record;
    }
    return nullptr;
}

// Adds the timed record's fields to the pack. Callers see the effective status, while the record
// itself is left unchanged.
PackedQuest UlvQuestController::packDailyQuestData(const TimedQuestRecord& record,
                                                   const QuestDefinition& definition) const {
    PackedQuest pack = packQuestData(record.status(), record.claimed(), definition);
    pack.id = record.id();
    pack.quality = record.quality();
    pack.starts = record.starts().value_or(0);
    const double ends = record.ends().value_or(0);
    // A started quest is shown as completed from the moment its end is reached: with an end of
    // 1000 and a server time of 1000 or later, the status becomes completed and ends becomes 0. A
    // missing end reads as 0 and therefore takes this path too.
    if (record.status() == g_kStarted && ends <= serverTime()) {
        pack.status = g_kCompleted;
        pack.ends = 0;
    } else {
        pack.ends = ends;
    }
    pack.drop_id = record.drop_id();
    pack.drop_type = record.drop_type();
    return pack;
}

// Turns negative once the limit has passed: a start of 1000 and a limit of 500 at time 1600 give
// -100. Callers that display it need to expect that.
double UlvQuestController::remainingStreakTime() const {
    return QuestStreakTime::GetStartTime() + QuestLimits::GetInstance().g_kQuestStreakTimeLimit - serverTime();
}

// Needs an active VIP as well as a benefit of at least 1; a benefit that is not in the map reads
// as 0. Kinds other than alliance and VIP are checked against the daily benefit.
bool UlvQuestController::CanAutoCompleteType(std::string_view kind) {
    const Ref<SyncedUserVip> vip = SyncedUserVip::Get();
    if (!vip)
        return false;
    const std::string_view benefit = kind == g_kAllianceQuest ? "autocomplete_alliance_quests"
                                     : kind == g_kVipQuest    ? "autocomplete_vip_quests"
                                                              : "autocomplete_daily_quests";
    return SyncedUserVip::isActive() && badge(vip->getBenefits(), benefit) >= 1;
}

// Qualities 1 to 6 map to indexes 0 to 5. The range test guards the array access, and quality 0 or
// anything above 6 gives an empty key.
std::string_view UlvQuestController::QualityKey(int quality) {
    return quality >= 1 && quality <= 6 ? quest_qualities[quality - 1] : std::string_view();
}

// An empty key skips localization and leaves the paragraph blank, so the checkmark can be shown
// alone.
Markup UlvQuestController::CompletionMarkup(std::string_view textKey) {
    return markup("<img class='claim_checkmark' src='claim_checkmark_sparkle.xml' anim-speed='16' loop='true'/>"
                  "<p> {}</p>",
                  textKey.empty() ? std::string() : localize(textKey));
}

} // namespace veldrane
