/*
 * Starts builds and upgrades of city buildings and tile expansions: the expected outcome is shown
 * at once, the request goes out, and a failed request takes the outcome back. A page first gets a
 * context, then hands it to Build, BuildNow or Upgrade, or to InstantUpgrade or UpgradeNow, which
 * put a cost confirmation in front. Build and Upgrade check the queue before anything changes;
 * BuildNow and UpgradeNow go without that check. The expectation has to be made before the
 * request, because the error handler holds it in order to revert it.
 */
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/items/catalogue/costs/CostGate.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane::BuildingUtils {

namespace {

constexpr double kConstructionSoundSeconds = 1.5;
/// The popup's title already says which currency runs short; its message offers more.
constexpr std::string_view kNotEnoughMessage = CostGate::kNotEnoughMessage;

int levelOf(const SyncedData& building) {
    return building.integer("level"_k);
}

/// Null for a tile expansion.
const Building* standingKind(const SyncedData& building) {
    return Building::Get(building.integer("building_id"_k));
}

// An upgrade aims one above `level` when that is set, else one above the building's own level:
// with `level` 4 it aims at 5 even if the building stands at 2. Without `level`, an upgrade needs
// a non-null `building`. A build keeps the default of 1.
BuildingContext makeContext(BuildingContextData data, bool isExpansion, ContextKind kind) {
    BuildingContext context{std::move(data), isExpansion};
    if (kind == kUpgrade)
        context.next_level = (context.level ? *context.level : levelOf(*context.building)) + 1;
    return context;
}

bool canStart(const BuildingContext& context, int level) {
    // By the time this returns true the player has been offered a way out, so the callers simply
    // stop.
    if (context.check_build_queue())
        return false;
    const BuildingCosts costs = context.kind().getBuildingCosts(context.sourceContext(), level);
    return !City::current()->hasNeededResources(costs.resource);
}

// Both times come from one reading of the clock, so they lie exactly `seconds` apart: at 1000 with
// 60 seconds the work runs from 1000 to 1060. The state names neither kind nor level; Build adds
// both itself.
Value timedState(std::string_view action, double seconds) {
    const double now = serverTime();
    return {{"action", action}, {"starts", now}, {"ends", now + seconds}, {"_expected", true}};
}

Value instantState(int level, std::optional<int> buildingId = {}) {
    return {{"building_id", buildingId},
            {"level", level},
            {"action", SyncedBuilding::ACTION_INSTANT},
            {"instant", true},
            {"starts", serverTime()}};
}

/// A repair may turn the building into another kind.
Value instantlyUpgradedState(const SyncedData& building, bool isRepair) {
    // A plain upgrade goes from level 3 to 4. A repair takes kind and level from its reward if the
    // reward's uid names a kind; otherwise the level stays at 3.
    if (!isRepair)
        return instantState(levelOf(building) + 1);
    // The kind cannot be null here, since `expectUpgrade` calls something a repair only when a
    // standing kind exists.
    const auto reward = standingKind(building)->getLevel(levelOf(building)).repair_building_reward();
    const Building* repaired = reward ? Building::GetByUID(reward->uid) : nullptr;
    return repaired ? instantState(reward->level, repaired->id()) : instantState(levelOf(building));
}

void playStartSounds(bool instant) {
    AudioEngine& audio = AudioEngine::GetInstance();
    if (instant) {
        audio.playSound(Sounds::buildingInstantBuildBtn);
        return;
    }
    audio.playSound(Sounds::buildingBuildBtn);
    // Without a playback there is nothing to fade. Otherwise the hammering sinks to silence over
    // 1.5 seconds, and the handler then stops it.
    if (const Ref<audio::Playback> hammering = audio.playSound(Sounds::buildingConstruction))
        audio.fadeChannelVolume(hammering, 0, kConstructionSoundSeconds, [](audio::Playback& faded) { faded.stop(); });
}

void send(NetRequest request) {
    NetController::GetInstance().netRequest(std::move(request));
}

void announceInstantUpgrade(const BuildingContext& context) {
    ZRNotificationCenter::GetInstance().post(kInstantUpdateRequest, {{"uid", context.uid}});
}

Expectation expectUpgrade(const BuildingContext& context, bool instant, const UpgradeCallbacks& callbacks) {
    SyncedData& building = *context.building;
    // A tile expansion has no standing kind, so it never counts as a repair here.
    const bool isRepair = context.kind().needs_repair() && standingKind(building);
    if (instant)
        return building._expect(instantlyUpgradedState(building, isRepair));
    // The target serves only to work out the build time; the timed state carries no level. A timed
    // upgrade therefore needs `getBuildTime`, and `getTargetLevel` as well once
    // `usesOwnTargetLevel` is set.
    const int target = callbacks.usesOwnTargetLevel ? callbacks.getTargetLevel(building, isRepair) : context.next_level;
    const double seconds = callbacks.getBuildTime(context.kind(), context.sourceContext(), target);
    return building._expect(timedState(SyncedBuilding::ACTION_UPGRADE, seconds));
}

// Runs once the player has confirmed the cost. Of the hooks only `afterUpgradeNow` is used: a
// failure reverts the expectation directly, without `onError`.
void requestUpgradeNow(const BuildingContext& context, const CountMap& cost, const UpgradeCallbacks& callbacks) {
    SyncedData& building = *context.building;
    const Building* kind = standingKind(building);
    const bool isRepair = kind && kind->needs_repair();
    // A repair keeps its level, so 3 stays 3, while an upgrade shows 4.
    const Expectation expected = building._expect(instantState(levelOf(building) + (isRepair ? 0 : 1)));
    announceInstantUpgrade(context);

    NetRequest request = context.get_upgrade_now_param(cost);
    request._onError = [expected](const NetError&) { expected.revert(); };
    send(std::move(request));

    const bool isStronghold = kind && kind->uid() == Building::kStrongholdUid;
    AudioEngine::GetInstance().playSound(isStronghold ? Sounds::citadelLevelUp : Sounds::buildingInstantBuildBtn);
    ClosePages(context.get_back_page());
    if (callbacks.afterUpgradeNow)
        callbacks.afterUpgradeNow(context.uid);
}

} // namespace

BuildingContext GetBuildingContext(BuildingContextData data, bool is_expansion, ContextKind kind) {
    return is_expansion ? GetExpansionBuildingContext(std::move(data), kind)
                        : GetCityBuildingContext(std::move(data), kind);
}

BuildingContext GetCityBuildingContext(BuildingContextData data, ContextKind kind) {
    return makeContext(std::move(data), false, kind);
}

BuildingContext GetExpansionBuildingContext(BuildingContextData data, ContextKind kind) {
    return makeContext(std::move(data), true, kind);
}

// The hooks hold their own copy of the context, so they do not depend on the caller's.
// `afterUpgradeNow` stays empty, and `getTargetLevel` is not asked until a page also sets
// `usesOwnTargetLevel`.
UpgradeCallbacks GetDefaultUpgradeCallbacks(const BuildingContext& context) {
    UpgradeCallbacks callbacks;
    callbacks.getTargetLevel = [](const SyncedData& building, bool isRepair) {
        return levelOf(building) + (isRepair ? 0 : 1);
    };
    callbacks.getBuildTime = &BuildingBase::getReducedBuildTime;
    // Only an instant upgrade shows the busy state. Upgrade's success handler or `onError` below
    // takes it off again, so a page that replaces `onError` must hide it too.
    callbacks.afterUpgrade = [context](const std::string&, bool instant) {
        if (instant)
            context.showProcessing({context.slotKey()});
    };
    callbacks.onError = [context](const Expectation& expectation, bool instant) {
        expectation.revert();
        if (instant)
            context.hideProcessing();
    };
    return callbacks;
}

/// A city building is raised in the city, which shows once its pages close; a building raised on a map tile leaves the
/// player on the map it was chosen from, as its upgrade does.
std::string afterBuild(const BuildingContext& context) {
    return context.is_expansion ? context.get_back_page() : std::string(City::GetSceneName());
}

void ClosePages(std::string_view sceneName) {
    // Does nothing when no pages are open. An empty name is passed on as no name at all, which is
    // how `get_back_page` asks for the scene that the pages were opened from.
    if (const Ref<UINavScene> pages = UINavScene::GetInstance())
        pages->closeNavScene(sceneName.empty() ? std::nullopt : std::optional<std::string>(sceneName));
}

void Build(const BuildingContext& context, const CountMap& favor_costs,
           const std::function<void()>& build_custom_func) {
    if (!canStart(context, 1))
        return;

    const BuildingBase& kind = context.kind();
    // Any entry in the map, whatever its amount, makes the build instant; an empty map makes it
    // timed.
    const bool instant = !favor_costs.empty();
    Value state = instant
                      ? instantState(1)
                      : timedState(SyncedBuilding::ACTION_BUILD, kind.getReducedBuildTime(context.sourceContext(), 1));
    // Needed for both kinds of state: the timed one has no building id or level, and the instant
    // one was made without an id.
    state.set("building_id"_k, kind.id());
    state.set("level"_k, 1);
    const Expectation expected = context.expected(context.slotKey(), state);
    playStartSounds(instant);

    NetRequest request = context.get_build_param([context, expected](const NetError&) {
        expected.revert();
        context.hideProcessing();
    });
    request.params.set("favor_costs_json"_k, Counts::toValue(favor_costs));
    request.callback = [context](const Value&) { context.hideProcessing(); };
    send(std::move(request));

    ClosePages(afterBuild(context));
    // Runs after sending and does not depend on the server's answer, so it must not take the build
    // as confirmed.
    if (build_custom_func)
        build_custom_func();
}

// Goes without `canStart` and asks for no confirmation of its own. A failure only reverts the
// slot, as no busy state is involved.
void BuildNow(const BuildingContext& context, const CountMap& instant_costs) {
    const Expectation expected = context.expected(context.slotKey(), instantState(1, context.kind().id()));
    send(context.get_build_now_param(instant_costs, [expected](const NetError&) { expected.revert(); }));
    playStartSounds(true);
    ClosePages(afterBuild(context));
}

// `onError` must be set, as it is called without a test and is the only thing here that can take
// the expectation back. `afterUpgrade` may be empty.
void Upgrade(const BuildingContext& context, const CountMap& favor_costs, const UpgradeCallbacks& callbacks) {
    if (!canStart(context, context.next_level))
        return;

    const bool instant = !favor_costs.empty();
    const Expectation expected = expectUpgrade(context, instant, callbacks);
    playStartSounds(instant);

    NetRequest request = context.get_upgrade_param();
    request.params.set("favor_costs_json"_k, Counts::toValue(favor_costs));
    request._onError = [onError = callbacks.onError, expected, instant](const NetError&) {
        onError(expected, instant);
    };
    // A timed upgrade gets no success handler: the default hooks show no busy state for it, so
    // there is none to hide.
    if (instant) {
        request.callback = [context](const Value&) { context.hideProcessing(); };
        announceInstantUpgrade(context);
    }
    send(std::move(request));

    if (callbacks.afterUpgrade)
        callbacks.afterUpgrade(context.uid, instant);
    ClosePages(context.get_back_page());
}

void InstantUpgrade(const BuildingContext& context, const CountMap& cost) {
    // The token price of a finish within the free time is sent, but not asked of the player.
    CountMap asked = cost;
    const auto premium = asked.find("cur_favor");
    // Only a price of exactly 1 becomes 0 in `asked`; a price of 2 is asked in full. `cost` keeps
    // its 1, so Upgrade still gets a map with an entry and takes the instant path.
    if (premium != asked.end() && premium->second == 1 && GameFeatureProvince::isActive("FreeUpgradeNowFeature"))
        premium->second = 0;
    CostGate::ConfirmActionCosts(asked, kNotEnoughMessage, "buildrequirements_instant_build_button",
                                 [context, cost] { Upgrade(context, cost, GetDefaultUpgradeCallbacks(context)); });
}

void UpgradeNow(const BuildingContext& context, const CountMap& cost, const UpgradeCallbacks& callbacks) {
    CostGate::ConfirmActionCosts(cost, kNotEnoughMessage, "builddetail_upgrade_now",
                                 [context, cost, callbacks] { requestUpgradeNow(context, cost, callbacks); });
}

// The view model's building must not be null, since its slot is read straight away.
void TryInstantUpgrade(const CityBuildingViewModel& view_model) {
    const Ref<SyncedBuilding> building = view_model.building;
    const BuildingContext context = GetCityBuildingContext({.uid = view_model.uid,
                                                            .slot_id = building->slot(),
                                                            .slotted_heroes = {Hero::current()},
                                                            .building = building,
                                                            .active_scene_name = std::string(City::GetSceneName())},
                                                           kUpgrade);
    const auto info = CityBuildingViewModel::GetInstantUpgradeInfo(context.sourceContext(), view_model);
    if (!info)
        return;
    // The routes differ in more than the request: UpgradeNow skips the queue check, whereas
    // InstantUpgrade ends in Upgrade, which can still stop at a full queue after the player has
    // confirmed.
    if (info->instant_action == CityBuildingViewModel::InstantAction::UpgradeNow)
        UpgradeNow(context, info->instant_build_cost);
    else
        InstantUpgrade(context, info->instant_build_cost);
}

} // namespace veldrane::BuildingUtils
