/*
 * Evaluates the nodes of a research page and keeps them in step with the research records. A node
 * reads its definition, completed level and requirement checks when it is built, and writes what
 * its next level needs into the page's reverse dependency map. Between start() and stop() the page
 * listens to one record source, the alliance's or the player's. A notice goes to the changed node,
 * then to the nodes that the map lists for the level reached, and last to the page callbacks. The
 * queries at the end read the nodes as last evaluated, without evaluating them again.
 */
#include "game/research/page/ResearchPageViewModel.h"

#include "base/Runtime.h"
#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/ResearchDatabase.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchLevelChecks.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/requirements/Requirements.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

/// Page view models by building id and category uid, kept for the life of the client.
struct PageRegistry {
    std::map<std::string, Ref<ResearchPageViewModel>, std::less<>> instances;
};

// Building 12 and category "x" give "12.x". Without a building in the params the key starts with
// 0, so pages opened without one share an instance per category.
std::string keyOf(const ResearchCategory& category, const Value& params) {
    const int building = params["building"_k].isPresent() ? params["building"_k]["building_id"_k].integer() : 0;
    return std::to_string(building) + "." + category.uid();
}

// Tells a node that waits for other research from one that lacks something else: with awareness
// on, only the former is locked.
bool failedResearch(const RequirementResult& result) {
    return result.failed(RequirementKind::kResearch) || result.failed(RequirementKind::kAllianceResearch);
}

std::string_view toString(ResearchViewModel::AwarenessState state) {
    switch (state) {
    case ResearchViewModel::AwarenessState::DISABLED: return "DISABLED";
    case ResearchViewModel::AwarenessState::WARN: return "WARN";
    case ResearchViewModel::AwarenessState::READY: return "READY";
    }
    return {};
}

} // namespace

// ResearchViewModel

Ref<ResearchViewModel> ResearchViewModel::Get(std::shared_ptr<const SourceContext> source, std::string research_uid,
                                              bool use_research_awareness, const ResearchUnlockManager* unlock_manager,
                                              ReverseDependency* reverse_dependency) {
    return make<ResearchViewModel>(std::move(source), std::move(research_uid), use_research_awareness, unlock_manager,
                                   reverse_dependency);
}

// The base class is initialised before the members, so it copies `uid` before `research_uid` moves
// it away. Both raw pointers are kept and used again by update(), so they must stay valid for as
// long as the node is evaluated.
ResearchViewModel::ResearchViewModel(std::shared_ptr<const SourceContext> source, std::string uid, bool use_awareness,
                                     const ResearchUnlockManager* unlocks, ReverseDependency* dependencies)
    : NodeViewModel(uid), research_uid(std::move(uid)), use_research_awareness(use_awareness),
      source_context(std::move(source)), unlock_manager(unlocks), reverse_dependency(dependencies) {
    _init();
}

void ResearchViewModel::update() {
    _init();
}

std::optional<std::string> ResearchViewModel::getImage() const {
    return research ? std::optional(research->getImage()) : std::nullopt;
}

std::string ResearchViewModel::getTitle() const {
    return research ? research->getName() : std::string();
}

void ResearchViewModel::_init() {
    research = Research::GetByUID(research_uid);
    // Without an unlock manager the node counts as visible.
    const bool shown = !unlock_manager || unlock_manager->isResearchVisible(research_uid);
    const int completed = ResearchDatabase::GetLevel(research_uid);
    level = completed;
    max = Research::MaxLevelForResearch(research_uid);
    reward_state = RewardState::DISABLED;
    progress_state = ProgressState::NONE;
    research_rewards.clear();
    research_rewards_level.reset();
    // For a uid without definition the evaluation ends here: level and maximum are set and the
    // reward is cleared, while the node and group states keep what they held.
    if (!research)
        return;
    name = research->getName();
    image = research->getImage();
    // With a maximum of 10, completed level 10 gives next level 0 and the row of level 10, while
    // completed level 9 goes on to evaluate level 10. A completed level above the maximum counts
    // as maxed too, and the row is still that of the maximum.
    if (completed >= *max) {
        next_level = 0;
        level_data = research->levelData(*max);
        research_state = NodeState::MAX;
        group_state = GroupState::ENABLED;
        // Cleared here because evaluateOpen(), which sets them otherwise, does not run: a node
        // that update() finds maxed would keep the times of its last run.
        start_time.reset();
        completion_time.reset();
    } else {
        evaluateOpen(completed);
    }
    // Must come last, since both branches above write the group state. The research state stays as
    // evaluated, so a hidden node can still be ENABLED there.
    if (!shown)
        group_state = GroupState::HIDDEN;
}

// Evaluates a research with a level left. Expects `research` to be set and the reward and progress
// fields to be reset, as _init() does before the call.
void ResearchViewModel::evaluateOpen(int completed) {
    next_level = completed + 1;
    level_data = research->levelData(next_level);
    // Notes under each requirement who waits for it: when the next level of B needs A at 5, the
    // map gets A, then "5", then B. The level is text in the same form that
    // _researchGlobalUpdate() looks up. Nothing is removed here, so entries for levels since
    // completed stay until the page's cleanup(); the set absorbs repeats.
    if (reverse_dependency) {
        for (const auto& [uid, required] : research->getRequirements(next_level))
            (*reverse_dependency)[uid][Value(required).text()].insert(research_uid);
    }
    const SourceContext& source = *source_context;
    if (use_research_awareness) {
        // Leaves out queue, resources and items, to learn whether the node can be reached at all
        // before asking whether it can be paid for.
        const RequirementResult reachable = Requirements::checkResearchRequirements(
            source, research_uid, next_level, {.withoutqueue = true, .withoutresource = true, .withoutitem = true});
        // Locks only a research at level 0 that fails for another research. Failing a different
        // requirement, or failing after the first level is done, leaves the node open with WARN.
        if (completed == 0 && failedResearch(reachable)) {
            research_state = NodeState::DISABLED;
            group_state = GroupState::DISABLED;
            awareness_state = AwarenessState::DISABLED;
        } else {
            research_state = NodeState::ENABLED;
            group_state = GroupState::ENABLED;
            // The second check adds resources and items and runs only when the first one passed. A
            // reachable node short of a resource gets WARN, one that passes both gets READY.
            // Neither check looks at the queue, so a busy queue does not prevent READY.
            bool lacking = !reachable.passed();
            if (!lacking)
                lacking =
                    !Requirements::checkResearchRequirements(source, research_uid, next_level, {.withoutqueue = true})
                         .passed();
            awareness_state = lacking ? AwarenessState::WARN : AwarenessState::READY;
        }
    } else {
        research_state = NodeState::ENABLED;
        group_state = GroupState::ENABLED;
        // Without awareness a node with a completed level is open unchecked. At level 0 a failed
        // requirement of whatever checked kind locks it, not just missing research.
        if (completed == 0) {
            RequirementResult check = Requirements::checkResearchRequirements(
                source, research_uid, next_level, {.withoutqueue = true, .withoutresource = true, .withoutitem = true});
            // Adds the items to the check, so missing items lock the node here, whereas resources
            // and the queue do not.
            if (check.passed())
                check = Requirements::checkResearchRequirements(source, research_uid, next_level,
                                                                {.withoutqueue = true, .withoutresource = true});
            if (!check.passed()) {
                research_state = NodeState::DISABLED;
                group_state = GroupState::DISABLED;
            }
        }
    }
    // When no reward lies ahead, the empty values set by _init() stand and the gift remains off.
    if (auto reward = Research::GetResearchRewardAboveLevel(research_uid, completed)) {
        research_rewards = std::move(reward->rewards);
        research_rewards_level = reward->level;
        reward_state = RewardState::ENABLED;
    }
    // Without a record both times are unset, which also wipes those of an earlier evaluation.
    const std::optional<ResearchDatabase::Record> record = ResearchDatabase::Get(research->id());
    start_time = record ? std::optional(record->starts) : std::nullopt;
    completion_time = record ? std::optional(record->completion_time) : std::nullopt;
    // A snapshot: with completion at 1000 the node runs at server time 999 and no longer at 1000,
    // but the stored state changes only when the node is evaluated again.
    if (record && record->completion_time > serverTime())
        progress_state = ProgressState::IN_PROGRESS;
}

// States go out as their names in text. An unset awareness state or reward level gives an empty
// value, and a key not handled here falls through to the base class.
Value ResearchViewModel::getField(Key key) const {
    if (key == "research_uid"_k)
        return research_uid;
    if (key == "awareness_state"_k)
        return awareness_state ? Value(toString(*awareness_state)) : Value();
    if (key == "reward_state"_k)
        return reward_state == RewardState::ENABLED ? "ENABLED" : "DISABLED";
    if (key == "progress_state"_k)
        return progress_state == ProgressState::IN_PROGRESS ? "IN_PROGRESS" : "NONE";
    if (key == "research_rewards"_k)
        return Counts::toValue(research_rewards);
    if (key == "research_rewards_level"_k)
        return research_rewards_level ? Value(*research_rewards_level) : Value();
    if (key == "next_level"_k)
        return next_level;
    return NodeViewModel::getField(key);
}

// ResearchPageViewModel

Ref<ResearchPageViewModel> ResearchPageViewModel::GetInstance(const SourceContext& source,
                                                              const ResearchCategory& category, const Value& params) {
    auto& instances = Runtime::get<PageRegistry>().instances;
    const std::string key = keyOf(category, params);
    // The first call for a key decides: later ones get the stored page, and their source and
    // remaining params are not used.
    if (const auto found = instances.find(key); found != instances.end())
        return found->second;
    const Ref<ResearchPageViewModel> page = make<ResearchPageViewModel>(source, category, params);
    instances.emplace(key, page);
    return page;
}

// False without a current city. The page asks again whenever it builds a node, but a node keeps
// the answer it was built with, even through update().
bool ResearchPageViewModel::UseResearchAwareness() {
    const Ref<City> city = City::current();
    return city && city->getCityBonus("research_awareness") > 0 &&
           GameFeatureProvince::isActive("ResearchAwarenessFeature");
}

// Stores the address of the category, which must therefore outlive the page, and a clone of the
// source, which the nodes share. Params that are no table become an empty map. The unlock manager
// reads levels through this page, and gets user id 0 when there is no current empire.
ResearchPageViewModel::ResearchPageViewModel(const SourceContext& source, const ResearchCategory& category,
                                             Value pageParams)
    : source_context(source.clone()), research_category(&category),
      params(pageParams.isTable() ? std::move(pageParams) : Value::map()),
      unlock_manager(Empire::current() ? Empire::current()->user_id() : 0, category.uid(),
                     [this](std::string_view uid) { return getNodeLevel(uid); }),
      is_alliance_research(ResearchCategory::isLocationSpecific(&category, Research::kScopeAlliance)) {}

ResearchPageViewModel::~ResearchPageViewModel() = default;

int ResearchPageViewModel::getNodeLevel(std::string_view uid) const {
    return ResearchDatabase::GetLevel(uid);
}

// Keeps just the requirements that are themselves defined research; others in the list are
// dropped. An unknown uid gives an empty result.
NodeRequirements ResearchPageViewModel::getNodeRequirements(std::string_view uid, int level) const {
    NodeRequirements requirements;
    const Research* research = Research::GetByUID(uid);
    if (!research)
        return requirements;
    for (const auto& [required, needed] : research->getRequirements(level)) {
        if (Research::GetByUID(required))
            requirements[required] = static_cast<int>(needed);
    }
    return requirements;
}

std::string ResearchPageViewModel::getId() const {
    return research_category->uid();
}

void ResearchPageViewModel::start() {
    NodePageViewModel::start();
    // Makes a repeated start() harmless: a second listener would handle each notice twice.
    if (research_global_update.connected())
        return;
    const auto onChange = [this](const std::string& key, bool removed, int level) {
        _researchGlobalUpdate(key, removed, level);
    };
    // Both sources are brought to the same three arguments. A notice without a record means
    // removal and carries level 0.
    if (is_alliance_research) {
        research_global_update = AllianceResearch::_addListener([onChange](const AllianceResearch::Notice& notice) {
            onChange(notice.key, !notice.record, notice.record ? notice.record->level() : 0);
        });
    } else {
        research_global_update = EmpireResearch::_addListener([onChange](const EmpireResearch::Notice& notice) {
            onChange(notice.key, !notice.record, notice.record ? notice.record->level() : 0);
        });
    }
}

// Drops the listener alone; the registered callbacks and the dependency map stay until cleanup(),
// so a later start() can go on with them.
void ResearchPageViewModel::stop() {
    research_global_update.disconnect();
}

// The listener goes first, so no notice arrives while the maps are emptied. The page itself stays
// in the registry and can be started again; the dependency map then fills anew as nodes are built.
void ResearchPageViewModel::cleanup() {
    stop();
    all_research_updates.clear();
    reverse_dependency.clear();
    NodePageViewModel::cleanup();
}

// Replaces the stored node with a new object, so whoever holds the former one keeps its old
// values. An empty uid gives null and stores nothing.
Ref<NodeViewModel> ResearchPageViewModel::_updateNodeViewModel(std::string_view uid) {
    if (uid.empty())
        return {};
    const Ref<ResearchViewModel> model = ResearchViewModel::Get(
        source_context, std::string(uid), UseResearchAwareness(), &unlock_manager, &reverse_dependency);
    node_view_models[std::string(uid)] = model;
    return model;
}

Ref<ResearchViewModel> ResearchPageViewModel::getResearchViewModel(std::string_view uid) {
    return getNodeViewModel(uid).as<ResearchViewModel>();
}

void ResearchPageViewModel::forceUpdateResearchViewModel(const std::vector<std::string>& uids) {
    for (const std::string& uid : uids)
        _updateNodeViewModel(uid);
}

// An empty callback is refused, because _triggerResearchUpdateCallbacks() calls through each entry
// without a check. Removal needs the same handle that was registered.
void ResearchPageViewModel::registerAllResearchUpdate(const PageUpdateCallback& callback) {
    if (callback)
        all_research_updates.insert(callback);
}

void ResearchPageViewModel::unregisterAllResearchUpdate(const PageUpdateCallback& callback) {
    all_research_updates.erase(callback);
}

// Evaluates the existing objects in place, so references to them stay current, unlike
// _updateNodeViewModel(), which swaps the object.
void ResearchPageViewModel::updateAllNodeViewModels() {
    for (const auto& [uid, model] : node_view_models) {
        if (const Ref<ResearchViewModel> research = model.as<ResearchViewModel>())
            research->update();
    }
}

// Since the loop runs over a copy, a callback removed by an earlier one in the same round is still
// called, and one added meanwhile waits for the next round.
void ResearchPageViewModel::_triggerResearchUpdateCallbacks() {
    // A callback may register or remove others while they run.
    for (const PageUpdateCallback& callback : std::set(all_research_updates))
        (*callback)();
}

void ResearchPageViewModel::_researchGlobalUpdate(const std::string& key, bool removed, int recordLevel) {
    // An alliance key is cut after its first dot: "77.1203" gives the id 1203. A key without a dot
    // is read whole.
    const std::string_view idText = is_alliance_research && key.find('.') != std::string::npos
                                        ? std::string_view(key).substr(key.find('.') + 1)
                                        : std::string_view(key);
    const Research* research = Research::Get(Value(idText).integer());
    if (!research)
        return;
    // A removal and a record at level 0 both count as level 1; a record at level 4 stays 4. The
    // lookup below is by exactly this level, so 4 finds the research listed under "4".
    const int changedLevel = removed ? 1 : std::max(recordLevel, 1);
    notifyNodeChanged(research->uid());

    // Looked up after the changed node was notified, so that entries written by its new evaluation
    // are found too.
    const auto required = reverse_dependency.find(research->uid());
    if (required != reverse_dependency.end()) {
        const auto dependents = required->second.find(Value(changedLevel).text());
        if (dependents != required->second.end()) {
            // Runs over a copy, because evaluating a dependent can insert into these same sets.
            for (const std::string& dependent : std::set(dependents->second)) {
                // A research that needs its own level below is rebuilt already.
                if (dependent != research->uid() && node_view_model_updates.contains(dependent))
                    notifyNodeChanged(dependent);
            }
        }
    }
    // Runs once per notice about a known research, with or without dependents, and after the nodes
    // were notified.
    _triggerResearchUpdateCallbacks();
}

std::pair<ResearchPageViewModel::Candidates, ResearchViewModel::AwarenessState>
ResearchPageViewModel::getAvailableResearchViewModels() const {
    Candidates ready;
    Candidates warn;
    // A node without an awareness state lands in neither list, so with awareness off the result is
    // empty.
    for (const auto& [uid, model] : node_view_models) {
        const Ref<ResearchViewModel> research = model.as<ResearchViewModel>();
        if (!research || !research->research ||
            research->progress_state == ResearchViewModel::ProgressState::IN_PROGRESS ||
            research->research->getResearchCategoryUID() != research_category->uid() ||
            research->research_state != NodeState::ENABLED)
            continue;
        if (research->awareness_state == ResearchViewModel::AwarenessState::READY)
            ready.push_back(research);
        else if (research->awareness_state == ResearchViewModel::AwarenessState::WARN)
            warn.push_back(research);
    }
    // Weakest first, with the id to settle ties: power 100 with id 7, then power 100 with id 9,
    // then power 250.
    const auto byPower = [](const Ref<ResearchViewModel>& a, const Ref<ResearchViewModel>& b) {
        const double powerA = a->level_data.number("power"_k);
        const double powerB = b->level_data.number("power"_k);
        return powerA != powerB ? powerA < powerB : a->research->id() < b->research->id();
    };
    stableSort(ready, byPower);
    stableSort(warn, byPower);
    // One ready research is enough to leave out those that lack something. When both lists are
    // empty, the result is an empty list with WARN.
    if (!ready.empty())
        return {std::move(ready), ResearchViewModel::AwarenessState::READY};
    return {std::move(warn), ResearchViewModel::AwarenessState::WARN};
}

// Candidates go in marked true, and those that the unlock manager leaves marked are returned. A
// node whose level is unset counts as level 0.
std::vector<std::string> ResearchPageViewModel::getNewlyUnlockedResearchUids(bool include_shown) const {
    ResearchUnlockManager::Candidates candidates;
    for (const auto& [uid, model] : node_view_models) {
        if (model->research_state == NodeState::ENABLED && model->level.value_or(0) == 0)
            candidates[uid] = true;
    }
    unlock_manager.checkUnlockedNodesForEffect(candidates, include_shown);
    std::vector<std::string> uids;
    for (const auto& [uid, chosen] : candidates) {
        if (chosen)
            uids.push_back(uid);
    }
    return uids;
}

} // namespace veldrane
