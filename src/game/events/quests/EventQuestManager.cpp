/*
 * Sends the quest requests to the server and carries their results into local records, signals,
 * toasts and sounds. A timer set up in init repeats the status sync, and calls for a sync already
 * under way share its answer. Quest claims show their result at once through expectations, which
 * an error reverts; guild event claims change local state when the answer comes. Reward feedback
 * for a quest is either a chain of flying icons or a toast, depending on the active features.
 */
#include "game/events/quests/EventQuestManager.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/render/flying/FlyingObjectController.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/GotoManager.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/events/quests/EventQuest.h"
#include "game/events/quests/EventQuestLevel.h"
#include "game/events/quests/UserEventQuest.h"
#include "game/items/icons/ItemDenom.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

#include <cmath>

namespace veldrane {
namespace {

NetRequest questRequest(std::string_view action, Value params) {
    return {.controller = "event_quest", .action = std::string(action), .params = std::move(params)};
}

bool hasValue(const Value& reply) {
    return reply.truthy();
}

/// The three steps of a flying reward: a burst, the way to the inventory button and a pulse there.
Value flightSteps() {
    return Value::list({
        {{"anim", "ExplosionFlyingObjectAnimation"},
         {"delay", 0},
         {"duration", 0.2},
         {"randomScaleMin", 0.5},
         {"randomScaleMax", 0.5},
         {"randomOffset", 5},
         {"easingFunction", "easeOutQuad"}},
        {{"anim", "GoToTargetFlyingObjectAnimation"},
         {"delay", 0.1},
         {"duration", 0.2},
         {"targetId", "inventory_btn"},
         {"scaleToTarget", true},
         {"easingFunction", "easeInQuad"}},
        {{"anim", "PulseFlyingObjectAnimation"},
         {"delay", 0},
         {"duration", 0.05},
         {"scaleMultiplier", 1.4},
         {"brightness", 2},
         {"saturation", 1},
         {"easingFunction", "easeInQuad"}},
    });
}

} // namespace

void EventQuestManager::init() {
    // The callback is bound to the manager's lifetime through the guard, as are the other
    // callbacks here that use the manager.
    _syncTimer = make<ZRTimer>(SYNC_INTERVAL, true, _lifetime.guard([this] { syncWithServer(); }));
}

// One request runs per action name. Three calls for the same action while it is under way send one
// request, and their three callbacks get the same reply. An empty action means the general status
// sync.
void EventQuestManager::syncWithServer(std::string_view action, Callback callback, const Ref<ViewModel>& callbackView) {
    const std::string name = action.empty() ? "sync_quests_status" : std::string(action);
    const RequestOwner owner = callbackView ? RequestOwner(callbackView) : RequestOwner();
    if (const auto running = _syncingStates.find(name); running != _syncingStates.end()) {
        if (callback)
            running->second.push_back({std::move(callback), owner});
        return;
    }
    // The entry is created even without a callback, because its presence is what marks the action
    // as running.
    std::vector<Waiting>& waiting = _syncingStates[name];
    if (callback)
        waiting.push_back({std::move(callback), owner});
    // Not owned by the view: the entry must end with the answer or the error even once the view has gone.
    NetRequest request = questRequest(name, Value::map());
    request.callback = _lifetime.guard([this, name](const Value& reply) { finishSync(name, &reply); });
    request._onError = _lifetime.guard([this, name](const NetError&) { finishSync(name, nullptr); });
    request._noqueue = true;
    request._silent = true;
    NetController::GetInstance().netRequest(std::move(request));
}

// A null reply stands for an error: the waiting callbacks are dropped without being called, and
// the entry is still removed so that the action can be requested again.
void EventQuestManager::finishSync(const std::string& action, const Value* reply) {
    const auto entry = _syncingStates.find(action);
    if (entry == _syncingStates.end())
        return;
    // By position: a callback may ask for the same sync, which joins this pass.
    for (std::size_t next = 0; reply && next < entry->second.size(); ++next) {
        // Copied because the callback may add to this vector, and its growth would leave a
        // reference dangling.
        const Waiting waiting = entry->second[next];
        if (!waiting.owner.isGone())
            waiting.callback(*reply);
    }
    // Removed after the loop, since the entry must stay present for calls made by the callbacks to
    // join it. From here on a new call sends a new request.
    _syncingStates.erase(action);
}

// Does nothing once the user quest has gone or without a quest definition. Otherwise the toast and
// the expected values come before the request, so the player sees the result without waiting for
// the server.
void EventQuestManager::claimQuest(const Ref<EventQuestLevel>& level, Callback claimCallback,
                                   const Ref<ViewModel>& owner, bool noQueue, bool skipToast) {
    const Ref<UserEventQuest> userQuest = level->userQuest();
    const EventQuest* quest = level->quest();
    if (!userQuest || !quest)
        return;
    if (!skipToast)
        showToastRewardForQuest(*level);
    // An estimate of what the server will grant: the level's points with the city's bonuses for
    // this quest, or the plain points without a current city. It is rounded below, so 62.5 is
    // expected as 63.
    double points = level->levelData().number("milestone_points"_k);
    if (const Ref<City> city = City::current())
        points = NamedBonus::ApplyDynamicBonuses(*city, points, EventQuestTarget::TARGET,
                                                 EventQuestTarget::GetParams(*quest));
    // Built from quest id, repetition and level, the same three values with which EventQuestLevel
    // looks up its completion, so the level can show as claimed before the answer.
    const std::string completionKey = SyncedData::MakeKey(userQuest->id(), userQuest->quest_counter(), level->level());
    const Expectation claimed = UserEventQuestCompletion::_expectByKey(
        completionKey, {{"claimed", true}, {"milestone_points", std::round(points)}});
    // For quests with both flags a claim uses up score: with score 30 and target 20, 10 is
    // expected to remain. A missing score counts as 0. Other quests keep their score, and there is
    // nothing to revert for them.
    std::optional<Expectation> score;
    if (quest->hide_before_pre_level_complete() && quest->is_level_progress_independent())
        score = userQuest->_expect({{"score", userQuest->score().value_or(0) - level->levelData().number("target"_k)}});

    NetRequest request = questRequest(
        "claim_event_quest",
        {{"quest_id", userQuest->id()}, {"repeat_counter", userQuest->quest_counter()}, {"level", level->level()}});
    // The owner guards just the caller's callback and is not set on the request, which has to
    // outlive the screen for the error handling below.
    const RequestOwner callbackOwner = owner ? RequestOwner(owner) : RequestOwner();
    request.callback = [claimCallback, callbackOwner](const Value& reply) {
        if (claimCallback && !callbackOwner.isGone())
            claimCallback(reply);
    };
    // Taken back even when the screen that claimed has gone, so that the level never stays claimed by mistake. The
    // level forgets first, and the screens are told in any case: the server's word may already have replaced the
    // expectation, and then the withdrawal changes nothing that they would hear of.
    request._onError = [claimed, score, level](const NetError&) {
        level->forgetClaimed();
        claimed.revert();
        if (score)
            score->revert();
        UserEventQuestCompletion::Class().touch();
    };
    request._noqueue = noQueue;
    NetController::GetInstance().netRequest(std::move(request));
}

// With precallClaimCallback the callback runs at once with an empty value and is not called again
// with the reply. Without it, the callback waits for the answer and is not called on an error.
void EventQuestManager::claimMilestone(const Ref<UserEventQuestCategory>& category, bool claimAll,
                                       Callback claimCallback, bool skipToast, bool noQueue,
                                       bool precallClaimCallback) {
    std::optional<Expectation> obsolete;
    const bool precalled = precallClaimCallback && claimCallback;
    if (precalled) {
        // The expectation is set before the callback runs, so a screen that redraws there already
        // finds the chapter step obsolete. Categories outside the sequence are left as they are.
        const EventQuestCategory* definition = category->category();
        if (definition && EventQuestCategorySequence::IsCategorySequenceStep(definition->uid()))
            obsolete = category->_expect({{"obsolete", true}});
        claimCallback({});
    }
    NetRequest request = questRequest(
        "claim_category_milestone",
        {{"category_id", category->id()}, {"repeat_counter", category->repeat_counter()}, {"claim_all", claimAll}});
    // Unlike the quest claim, the toast waits for the server and appears just for a reply that has
    // a value.
    request.callback = _lifetime.guard([this, skipToast, precalled, claimCallback](const Value& reply) {
        if (!skipToast && hasValue(reply))
            showToastRewardForCategory();
        if (!precalled && claimCallback)
            claimCallback(reply);
        // Posted last, after the callback, and also when the reply was empty. An error posts
        // nothing.
        ZRNotificationCenter::GetInstance().post(kClaimMilestoneNotification);
    });
    // Reverts the early change to the category; a callback that was called in advance is not told
    // of the error.
    request._onError = [obsolete](const NetError&) {
        if (obsolete)
            obsolete->revert();
    };
    request._noqueue = noQueue;
    NetController::GetInstance().netRequest(std::move(request));
}

void EventQuestManager::getGuildEventProgress(int guildId, int categoryId, int categoryCounter,
                                              Callback progressCallback, const Ref<ViewModel>& owner) {
    NetRequest request =
        questRequest("get_guild_event_progress",
                     {{"guild_id", guildId}, {"category_id", categoryId}, {"category_counter", categoryCounter}});
    request.callback = [progressCallback](const Value& reply) {
        const Value progress = hasValue(reply) ? reply.at(0) : Value();
        // Stored before the signal, so a listener that reads the shared value gets the new one.
        // The signal carries the reply's first element, the callback the whole reply.
        UserEventQuestCategory::currentGuildProgress() = progress;
        UserEventQuestCategory::onGuildEventProgressUpdate(progress);
        if (progressCallback)
            progressCallback(reply);
    };
    // An error leaves the stored progress untouched and does not reach progressCallback.
    request._onError = [](const NetError&) {};
    if (owner)
        request._owner = RequestOwner(owner);
    NetController::GetInstance().netRequest(std::move(request));
}

void EventQuestManager::claimGuildEvent(const Ref<ViewModel>& view, const Ref<UserEventQuestCategory>& category,
                                        Callback callback) {
    NetRequest request = questRequest("claim_guild_event", {{"guild_id", category->guild_id()},
                                                            {"category_id", category->id()},
                                                            {"category_counter", category->repeat_counter()}});
    request.callback = [category, callback](const Value& reply) {
        // An empty reply marks nothing as claimed, yet the callback still receives it and can tell
        // the difference.
        if (hasValue(reply)) {
            UserEventQuestCategory::SetGuildEventClaimed(category);
            UserEventQuestCategory::onClaimableGuildEventUpdated();
        }
        if (callback)
            callback(reply);
    };
    request._onError = [](const NetError&) {};
    request._owner = RequestOwner(view);
    NetController::GetInstance().netRequest(std::move(request));
}

// Changes no local quest state itself, unlike claimGuildEvent; what to do with the reply is left
// to the callback.
void EventQuestManager::claimMapEvent(const Ref<ViewModel>& view, const Ref<UserEventQuestCategory>& category,
                                      Callback callback) {
    NetRequest request = questRequest("claim_map_event", {{"guild_id", category->guild_id()},
                                                          {"category_id", category->id()},
                                                          {"repeat_counter", category->repeat_counter()}});
    request.callback = [callback](const Value& reply) {
        if (callback)
            callback(reply);
    };
    request._onError = [](const NetError&) {};
    request._owner = RequestOwner(view);
    NetController::GetInstance().netRequest(std::move(request));
}

// The reply has two parts: the claimable categories at position 0 and the guild progress at
// position 1.
void EventQuestManager::checkAndGetClaimableGuildEvent(const Ref<ViewModel>& view, std::function<void()> callback) {
    NetRequest request = questRequest("check_and_get_claimable_guild_event", Value::map());
    request.callback = [callback](const Value& reply) {
        // An empty table clears the list of claimable events, while a first part that is not a
        // table leaves the earlier list in place. Entries without a local category record are
        // skipped.
        if (const Value found = reply.at(0); found.isTable()) {
            std::vector<Ref<UserEventQuestCategory>> claimable;
            for (const Value& entry : found.items()) {
                if (const Ref<UserEventQuestCategory> category = UserEventQuestCategory::Get(
                        entry["category_id"_k].integer(), entry["repeat_counter"_k].integer()))
                    claimable.push_back(category);
            }
            UserEventQuestCategory::claimableGuildEvents() = std::move(claimable);
        }
        // Sent even if the list did not change. The caller's callback follows, before the progress
        // is stored, so at that point it still reads the previous progress.
        UserEventQuestCategory::onClaimableGuildEventUpdated();
        if (callback)
            callback();
        // Missing progress is stored as false, whereas getGuildEventProgress stores an empty value
        // for a reply without one.
        const Value progress = reply.at(1).isPresent() ? reply.at(1) : Value(false);
        UserEventQuestCategory::currentGuildProgress() = progress;
        UserEventQuestCategory::onGuildEventProgressUpdate(progress);
    };
    request._onError = [](const NetError&) {};
    if (view)
        request._owner = RequestOwner(view);
    NetController::GetInstance().netRequest(std::move(request));
}

// The request has no owner, so the callback is not tied to a view and whatever it captures must
// stay valid until the answer.
void EventQuestManager::syncQuestsComplete(const Ref<UserEventQuestCategory>& category, Callback callback) {
    NetRequest request = questRequest("add_meet_requirement_progress", {{"category_id", category->id()}});
    request.callback = [callback](const Value& reply) {
        if (callback)
            callback(reply);
    };
    request._noqueue = true;
    request._silent = true;
    NetController::GetInstance().netRequest(std::move(request));
}

// Returns false while the tutorial leads. No sound plays then, and showToastRewardForQuest shows
// no reward either.
bool EventQuestManager::StartClaimFeedback() {
    if (PlayerContext::tutorialLeads())
        return false;
    AudioEngine::GetInstance().playSound(Sounds::claimQuest);
    return true;
}

void EventQuestManager::showToastRewardForQuest(const EventQuestLevel& level) {
    if (!StartClaimFeedback())
        return;
    // Copied into a vector because the flights run one after another, long after this call has
    // returned, and need a position to continue from.
    std::vector<std::pair<std::string, double>> rewards;
    for (const auto& [uid, count] : level.levelData().field("rewards"_k).fields())
        rewards.emplace_back(std::string(uid), count.number());
    // Takes precedence: with this feature active the icons fly and no toast is pushed, whatever
    // the chapter feature says.
    if (GameFeatureProvince::isActive("RewardToastFeature")) {
        flyRewards(std::move(rewards), 0);
        return;
    }
    Toast toast{.unlocalized_title = "quest_reward_received", .title = Localizator::Localize("quest_reward_received")};
    if (GameFeatureProvince::isActive("QuestChapterFeature")) {
        Markup content;
        for (const auto& [uid, count] : rewards)
            content += markup("<div class='toast_content_item'>{}</div>",
                              ItemDenom::GenerateRML(uid, ItemDenom::Background::Own, count));
        // Without rewards the toast keeps its title and gets no content.
        if (!rewards.empty())
            toast.content = content;
        toast.titleClass = "centered_text";
        toast.contentClass = "item_denom_list";
        toast.centerClass = "center_toast";
    }
    Toasts::pushToastWithOptions(std::move(toast));
}

// Starts one flight and returns; its step callback then calls this method with the following
// position. If the second of three rewards has no item record, the first flies, the loop passes
// over the second and the third flies next.
void EventQuestManager::flyRewards(std::vector<std::pair<std::string, double>> rewards, std::size_t next) {
    for (; next < rewards.size(); ++next) {
        const StaticData* item = StaticData::FetchByUID(rewards[next].first);
        if (!item)
            continue;
        // Limits the icons drawn, not the reward: a smaller count flies in full, a larger one is
        // cut to kMostFlyingIcons.
        const double count = std::min<double>(rewards[next].second, kMostFlyingIcons);
        PageView::Load(
            FlyingObjectController::kView,
            {{"animationList", flightSteps()},
             {"imageSrc", item->getImage()},
             {"sourceId", "reward_animation_origin"},
             {"count", count},
             {"stepCompleteCallback", Value::function([step = _lifetime.guard([this, rewards, next](int done) {
                  // The next reward starts when step 1 is reported, ahead of the last of the three
                  // steps, so flights may overlap. Testing for a single step keeps the chain from
                  // starting twice.
                  if (done == 1)
                      flyRewards(rewards, next + 1);
              })](Arguments arguments) { step(arguments[0].integer()); })}},
            FlyingObjectController::kDocument);
        // Leaves the loop after one launch; the remaining rewards belong to the callback.
        return;
    }
}

// Plays its sound without the tutorial check that quest rewards go through.
void EventQuestManager::showToastRewardForCategory() {
    AudioEngine::GetInstance().playSound(Sounds::claimMilestone);
    Toasts::pushToastLocalize("milestone_reward_received", {});
}

// Follows the first destination found for the uid and does nothing when there is none.
void EventQuestManager::onGoto(std::string_view uid, const Value& params) {
    const auto destinations = GotoManager::GetInstance().getDestinations(uid);
    if (!destinations.empty())
        destinations.front().goWithParams(params);
}

} // namespace veldrane
