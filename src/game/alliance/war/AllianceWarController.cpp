/*
 * Holds the alliance's wars in one map under their war keys and answers the questions asked of it:
 * attacks, defences, joined and joinable rallies. Whole lists arrive by request or message and
 * replace the map, while realtime events add, change or end single wars through processRTE.
 * Changes to the map are made before the notification that tells of them, so observers read the
 * new state, except that an ended war is announced while still listed. Lists are built afresh on
 * each call, in the order of the keys.
 */
#include "game/alliance/war/AllianceWarController.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/scene/audio/SceneMusicManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/RallyVariant.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>
#include <fmt/core.h>
#include <set>

namespace veldrane {

namespace {

std::string ownEmpireName() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->getName() : std::string();
}

// A category without a case here lets a war through, as kAllianceWarCategoryAll (0) does.
bool passes(const AllianceWar& war, int category) {
    switch (category) {
    case AllianceWar::kAllianceWarCategoryNormal: return war.isNormalWarType();
    case AllianceWar::kAllianceWarCategoryCityTarget: return war.isCityTargettingWarType();
    case AllianceWar::kAllianceWarCategoryAllianceTarget: return war.isAllianceTargettingWarType();
    case AllianceWar::kAllianceWarCategorySuperEncamp: return war.isSuperEncampWarType();
    case AllianceWar::kAllianceWarCategoryPveCityTarget: return war.isPveCityWarType();
    case AllianceWar::kAllianceWarCategoryEmpireTileExpansionTarget: return war.isEmpireTileExpansionWarType();
    default: return true;
    }
}

double sharedCount(std::string_view key) {
    const auto& counts = AllianceController::GetInstance().getSharedCounts();
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

// Without a group type the two counts are added. With 3 under the alliance key and 2 under the
// group key, the result is 5 for no type, 3 for "A", 2 for "G" and 0 for other text.
double countOf(std::string_view alliance, std::string_view group, const std::optional<std::string>& warGroupType) {
    if (!warGroupType)
        return sharedCount(alliance) + sharedCount(group);
    if (*warGroupType == AllianceWar::WarTypeAlliance)
        return sharedCount(alliance);
    if (*warGroupType == AllianceWar::WarTypeAllianceGroup)
        return sharedCount(group);
    return 0;
}

} // namespace

// Each event name gets its own observer, but they share one handler, and processRTE tells them
// apart by name. The callbacks capture `this`, so their registrations are kept in the controller's
// own `_observers`.
AllianceWarController::AllianceWarController() {
    for (const std::string_view event : kEvents)
        _observers += RTE::addObserver(
            std::string(event), [this](const std::string& name, const Value& payload) { processRTE(name, payload); });
}

AllianceWarController::~AllianceWarController() = default;

// Alliance 12 and war 7 give "12.7". Wars are stored under the `war_key` of their record, while
// removeWar and the army lookups build the key here, so the two forms must stay identical.
std::string AllianceWarController::GetWarKeyForWar(const Value& allianceId, const Value& warId) {
    return fmt::format("{}.{}", allianceId.integer(), warId.integer());
}

// Needs both the city's bonus and the active feature; without a current city the answer is false.
bool AllianceWarController::UserHasVipRallyFlow() {
    const Ref<City> city = City::current();
    return city && city->getHeroBonus("vip_queue_express") > 0 && GameFeatureProvince::isActive("VIPRallyFlowFeature");
}

AllianceWarController::WarList AllianceWarController::getFilteredWars(const WarList& wars, int category) {
    WarList kept;
    for (const Ref<AllianceWar>& war : wars)
        if (passes(*war, category))
            kept.push_back(war);
    return kept;
}

// Posts the same notification as a freshly fetched list, so observers of the list need no separate
// case for an emptied one. With `post` false they are not told.
void AllianceWarController::clear(bool post) {
    war_map.clear();
    if (post)
        postNotification(AllianceWar::kAllianceWarListGetNotification);
}

Ref<AllianceWar> AllianceWarController::getWarById(std::string_view warKey) const {
    const auto found = war_map.find(warKey);
    return found == war_map.end() ? nullptr : found->second;
}

// The map sorts its keys as text, not as numbers, so "5.10" comes before "5.9".
AllianceWarController::WarList AllianceWarController::getWarList(int category) const {
    WarList wars;
    for (const auto& [key, war] : war_map)
        wars.push_back(war);
    return getFilteredWars(wars, category);
}

AllianceWarController::WarList AllianceWarController::getAttackList(int category) const {
    WarList wars;
    for (const auto& [key, war] : war_map)
        if (war->role() == AllianceWar::kAllianceWarRoleAttacker)
            wars.push_back(war);
    return getFilteredWars(wars, category);
}

AllianceWarController::WarList AllianceWarController::getDefenseList(int category) const {
    WarList wars;
    for (const auto& [key, war] : war_map)
        if (war->role() == AllianceWar::kAllianceWarRoleDefender)
            wars.push_back(war);
    return getFilteredWars(wars, category);
}

// Joins two sources: attacking wars with a slot under the player's empire name, then the wars that
// the player's armies name. An army can thus bring in a war whose slots do not show the player
// yet.
AllianceWarController::WarList AllianceWarController::getJoinedRallyList(int category) const {
    const std::string own = ownEmpireName();
    std::set<std::string> seen;
    WarList wars;
    const auto add = [&](const Ref<AllianceWar>& war) {
        // An army may name a war that is not in the map, which gives null here. The `seen` set
        // keeps a war found through both slot and army, or through two armies, from being listed
        // twice.
        if (war && seen.insert(war->war_key()).second)
            wars.push_back(war);
    };
    for (const auto& [key, war] : war_map)
        if (war->role() == AllianceWar::kAllianceWarRoleAttacker && war->hasSlotOfEmpireName(own))
            add(war);
    for (const Ref<Army>& army : Army::GetAll())
        if (army->number("alliance_id"_k) > 0 && army->number("war_id"_k) > 0)
            add(getWarById(GetWarKeyForWar(army->field("alliance_id"_k), army->field("war_id"_k))));
    return getFilteredWars(wars, category);
}

AllianceWarController::WarList
AllianceWarController::getJoinableRallyList(int category, std::optional<std::string> warGroupType) const {
    // Only armies of the rally type mark a war as joined, and they do so by key, so the test below
    // is a plain lookup in the set.
    std::set<std::string> joined;
    for (const Ref<Army>& army : Army::GetAll())
        if (army->type() == WorldMapArmyGlobals::type::RALLY)
            joined.insert(GetWarKeyForWar(army->field("alliance_id"_k), army->field("war_id"_k)));
    WarList wars;
    for (const auto& [key, war] : war_map) {
        // Joinable means an attack still in its rally state that none of the player's rally armies
        // belongs to.
        if (!war->inRallyState() || war->role() != AllianceWar::kAllianceWarRoleAttacker || joined.contains(key))
            continue;
        // Without a group type both alliance and group wars stay in; with one, the text must match
        // exactly.
        if (warGroupType && war->war_group_type() != *warGroupType)
            continue;
        wars.push_back(war);
    }
    return getFilteredWars(wars, category);
}

bool AllianceWarController::hasJoinableRallies(int category, std::optional<std::string> warGroupType) const {
    return !getJoinableRallyList(category, std::move(warGroupType)).empty();
}

// Read from the alliance's shared counts, not from `war_map`, so the number does not depend on the
// wars held here and may differ from the length of a list.
double AllianceWarController::getWarRallyCount(std::optional<std::string> warGroupType) const {
    return countOf(AllianceBadge::WAR_RALLY, AllianceBadge::WAR_RALLY_GROUP, warGroupType);
}

double AllianceWarController::getWarDefenseCount(std::optional<std::string> warGroupType) const {
    return countOf(AllianceBadge::WAR_DEFENSE, AllianceBadge::WAR_DEFENSE_GROUP, warGroupType);
}

// The player's own empire is recognised by being the same object, and is then judged by the joined
// list, armies included. Another empire is judged by name alone: as attacker, as defender or in a
// slot.
bool AllianceWarController::isWarParticipant(const Fields* empire, int category) const {
    if (!empire)
        return false;
    const Ref<Empire> own = Empire::current();
    if (own && empire == own.get())
        return !getJoinedRallyList(category).empty();
    const std::string name = empire->text("name"_k);
    for (const Ref<AllianceWar>& war : getWarList(category))
        if (war->attacker_empire() == name || war->defender_empire() == name || war->hasSlotOfEmpireName(name))
            return true;
    return false;
}

// Looks only at wars in which the alliance attacks. A tile matches when province, chunk and tile
// ids all agree; a war whose target is not a table is passed over.
bool AllianceWarController::HasAttackerWarOnTile(int category, const Fields& tile) const {
    for (const Ref<AllianceWar>& war : getAttackList(category)) {
        const Value target = war->defender_tile();
        if (target.isTable() && target["province_id"_k].number() == tile.number("province_id"_k) &&
            target["chunk_id"_k].number() == tile.number("chunk_id"_k) &&
            target["tile_id"_k].number() == tile.number("tile_id"_k))
            return true;
    }
    return false;
}

void AllianceWarController::showRallyList(int category, std::optional<std::string> warGroupType) {
    viewWars(AllianceWar::kAllianceWarRoleAttacker, category, std::move(warGroupType));
}

void AllianceWarController::showDefenseList(int category, std::optional<std::string> warGroupType) {
    viewWars(AllianceWar::kAllianceWarRoleDefender, category, std::move(warGroupType));
}

void AllianceWarController::viewWars(int role, int category, std::optional<std::string> warGroupType) {
    RallyVariant::OpenWarPage(role, category, warGroupType);
}

// The callback fetches the controller anew and captures nothing, so it does not depend on the
// object that sent the request. It posts after processWarList, which announces nothing itself.
void AllianceWarController::updateWarList(const Ref<rml::Element>& element) {
    WaitRequest(element, {.controller = "alliancewar",
                          .action = "get_war_list",
                          .callback =
                              [](const Value& list) {
                                  AllianceWarController& wars = GetInstance();
                                  wars.processWarList(list);
                                  postNotification(AllianceWar::kAllianceWarListGetNotification);
                              },
                          ._noqueue = true});
}

// Replaces the whole map but keeps the objects of wars that continue, so references held elsewhere
// stay current. Holding "5.1" and "5.2" and receiving "5.2" and "5.3", it syncs the same "5.2",
// builds "5.3" and drops "5.1". A list that is not a table empties the map.
void AllianceWarController::processWarList(const Value& list) {
    std::map<std::string, Ref<AllianceWar>, std::less<>> next;
    if (list.isTable()) {
        // The keys are the two roles as text: 1 for attacker, 2 for defender.
        for (const Key role : {"1"_k, "2"_k}) {
            for (const Value& record : list[role].items()) {
                if (!record.isTable())
                    continue;
                const std::string key = record["war_key"_k].text();
                if (const auto held = war_map.find(key); held != war_map.end()) {
                    // Passing false keeps each war from posting its own update; callers post one
                    // notification for the whole list.
                    held->second->syncData(record, false);
                    next[key] = held->second;
                    // What is still in `war_map` after the loops is no longer in the list, and the
                    // final move discards it.
                    war_map.erase(held);
                } else {
                    next[key] = make<AllianceWar>(record);
                }
            }
        }
    }
    war_map = std::move(next);
}

// Stores under the record's own key and would replace a war already there, so processRTE calls it
// only when its lookup found none.
Ref<AllianceWar> AllianceWarController::addWar(const Value& record) {
    Ref<AllianceWar> war = make<AllianceWar>(record);
    war_map[record["war_key"_k].text()] = war;
    postNotification(AllianceWar::kAllianceWarListUpdatedNotification);
    return war;
}

// An unknown war changes nothing and posts nothing, so observers hear only of real removals.
void AllianceWarController::removeWar(const Value& allianceId, const Value& warId) {
    const auto found = war_map.find(GetWarKeyForWar(allianceId, warId));
    if (found == war_map.end())
        return;
    war_map.erase(found);
    postNotification(AllianceWar::kAllianceWarListUpdatedNotification);
}

void AllianceWarController::setupConfig(const Value& config) {
    // A configuration without a slot count keeps the count that wars are built with now.
    if (config["MAX_SLOTS"_k].optionalNumber())
        AllianceWar::SetMaxAllianceWarSlots(config["MAX_SLOTS"_k].integer());
}

void AllianceWarController::handleAllianceWarMessage(const Value& data) {
    // The configuration goes first because the slot count applies to wars when they are built, and
    // processWarList may build some from this same message.
    if (data["config"_k].isTable())
        setupConfig(data["config"_k]);
    processWarList(data["war_list"_k]);
    postNotification(AllianceWar::kAllianceWarListGetNotification);
}

// Handles one realtime event: shared counts first, whether or not the war is known, then the war
// itself, then the music. Other than a rally's beginning, an event for an unknown war does not
// create it.
void AllianceWarController::processRTE(std::string_view event, const Value& payload) {
    const Value allianceId = payload["alliance_id"_k];
    const Value warId = payload["war_id"_k];
    const std::string warKey = payload["war_key"_k].text();
    if (payload["shared_counts"_k].isTable())
        AllianceController::GetInstance().syncSharedCounts(payload["shared_counts"_k]);
    Ref<AllianceWar> war = getWarById(warKey);
    if (event == kRallyBegan) {
        // A repeated beginning finds the war held, so it is not built again and no second began
        // notification goes out.
        if (!war) {
            war = addWar(payload);
            postNotification(AllianceWar::kAllianceWarBeganNotification, {{"war", war}});
        }
        // The leader started the rally, so only other players get the toast.
        if (war->attacker_empire() != ownEmpireName())
            showBeganToast(*war);
    }
    if (war) {
        if (event == kRallyUpdate)
            war->syncData(payload, true);
        else if (event == kSlotUpdate)
            war->updateSlot(payload);
        else if (event == kSlotClear)
            war->clearSlot(payload);
        else if (event == kEnded) {
            // The state is set before the notification, so observers read the final one. An event
            // without a state counts as finished (5).
            war->setState(payload["state"_k].isPresent() ? payload["state"_k].integer()
                                                         : AllianceWar::kAllianceWarStateFinished);
            // Observers of the end can still find the war; it leaves the list only afterwards.
            postNotification(AllianceWar::kAllianceWarEndedNotification, {{"war", war}});
            // The local reference keeps the war alive after it leaves the map.
            removeWar(allianceId, warId);
        } else if (event == kSlotSpeedup)
            war->slotSpeedup(payload);
    } else if (event == kSlotSpeedup && payload["slot_id"_k].text().find('.') != std::string::npos) {
        // A reinforcement's speed-up reaches every defence, and the one that holds it applies it.
        for (const Ref<AllianceWar>& defence : getDefenseList())
            defence->slotSpeedup(payload);
    }
    // Comes last, so the refresh runs after the event has changed the wars. It does not create a
    // music manager where none exists.
    if (SceneMusicManager* music = SceneMusicManager::Existing())
        music->refreshSceneMusic();
}

void AllianceWarController::showBeganToast(const AllianceWar& war) {
    const bool group = war.isGroupWar();
    const std::string icon = group ? "rally_megaalliance_icon.png" : "war_icon.png";
    // An empty type becomes absent, because an empty text passed on as a filter would be compared
    // with the wars' types instead of leaving them unfiltered.
    const std::optional<std::string> groupType =
        war.war_group_type().empty() ? std::nullopt : std::optional(war.war_group_type());
    if (war.role() == AllianceWar::kAllianceWarRoleAttacker) {
        Toasts::pushToast(group ? "alliancewarcontroller_toast_group_rally_began_title"
                                : "alliancewarcontroller_toast_rally_began_title",
                          localize(group ? "alliancewarcontroller_toast_group_rally_began_content"
                                         : "alliancewarcontroller_toast_rally_began_content"),
                          icon, {}, [groupType] {
                              // The toast may be used long after it appeared, so the controller is
                              // looked up then, and nothing happens if it is gone. The group type
                              // is captured by value for the same reason.
                              if (AllianceWarController* wars = Existing())
                                  wars->showRallyList(AllianceWar::kAllianceWarCategoryNormal, groupType);
                          });
        return;
    }
    const AllianceController& alliance = AllianceController::GetInstance();
    const Ref<Province> province = Province::Get(war.defender_province_id());
    const Ref<City> city = City::current();
    // The check for a positive id keeps a war without a wonder alliance from counting as one on
    // the player's own wonder.
    const bool ownWonder = alliance.hasAlliance() && war.defender_wonder_alliance_id() > 0 &&
                           war.defender_wonder_alliance_id() == alliance.getAllianceId();
    // The toast is left out only when all of this holds: the alliance's own wonder, a super wonder
    // province and a city bonus above 0. A missing province or city means that it is shown.
    if (ownWonder && province && province->isSuperWonderType() && city &&
        city->getBonusValue("disable_wonder_toast") > 0)
        return;
    Toasts::pushToast(group ? "alliancewarcontroller_toast_group_defense_began_title"
                            : "alliancewarcontroller_toast_defense_began_title",
                      localize(group ? "alliancewarcontroller_toast_group_defense_began_content"
                                     : "alliancewarcontroller_toast_defense_began_content",
                               {{"attacker", war.attacker_alliance()}}),
                      icon, {}, [groupType] {
                          if (AllianceWarController* wars = Existing())
                              wars->showDefenseList(AllianceWar::kAllianceWarCategoryNormal, groupType);
                      });
}

// Static, so that callbacks without a captured controller, such as the one in updateWarList, can
// post too.
void AllianceWarController::postNotification(std::string_view name, const Value& info) {
    ZRNotificationCenter::GetInstance().post(name, info);
}

} // namespace veldrane
