#pragma once

#include "base/Signal.h"
#include "framework/data/Fields.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/research/ResearchUnlockManager.h"

#include <memory>

namespace veldrane {

class Research;
class ResearchCategory;
class SourceContext;

/// Required research uid, then the required level as text, then the uids of the research whose next level needs it.
using ReverseDependency =
    std::map<std::string, std::map<std::string, std::set<std::string, std::less<>>, std::less<>>, std::less<>>;

/// What a research page draws of one research: whether it is maxed, open or locked, hidden behind its unlock group,
/// ready to start (research awareness), with a reward ahead, and running.
class ResearchViewModel final : public NodeViewModel {
public:
    enum class AwarenessState { DISABLED, WARN, READY };
    enum class RewardState { DISABLED, ENABLED };
    enum class ProgressState { NONE, IN_PROGRESS };

    /// Evaluated at once. The unlock manager and the dependency map may be null.
    static Ref<ResearchViewModel> Get(std::shared_ptr<const SourceContext> source, std::string research_uid,
                                      bool use_research_awareness, const ResearchUnlockManager* unlock_manager,
                                      ReverseDependency* reverse_dependency);

    ResearchViewModel(std::shared_ptr<const SourceContext> source, std::string research_uid,
                      bool use_research_awareness, const ResearchUnlockManager* unlock_manager,
                      ReverseDependency* reverse_dependency);

    /// Evaluates the same object again with the same inputs.
    void update();

    std::optional<std::string> getImage() const override;
    std::string getTitle() const override;
    /// By the research state, since `node_state` stays unset.
    bool isLocked() const override { return research_state == NodeState::DISABLED; }

    std::string research_uid;
    /// Null for a uid without definition.
    const Research* research = nullptr;
    /// The level after the completed one; 0 once maxed.
    int next_level = 0;
    /// The row of the next level, or of the last revealed one once maxed.
    Fields level_data;
    std::optional<AwarenessState> awareness_state;
    RewardState reward_state = RewardState::DISABLED;
    ProgressState progress_state = ProgressState::NONE;
    CountMap research_rewards;
    std::optional<int> research_rewards_level;
    std::optional<double> start_time;

    bool use_research_awareness = false;
    std::shared_ptr<const SourceContext> source_context;
    const ResearchUnlockManager* unlock_manager = nullptr;
    ReverseDependency* reverse_dependency = nullptr;

    /// Also the research's states and reward, for bindings.
    Value getField(Key key) const override;

private:
    void _init();
    void evaluateOpen(int level);
};

/// The data of one research page: a view model per research of the category, kept current while research records
/// change. One is kept per research building and category for as long as the client runs.
class ResearchPageViewModel final : public NodePageViewModel, public UnlockingPageViewModel {
public:
    using Candidates = std::vector<Ref<ResearchViewModel>>;

    /// The page of that category as opened from the building in `params` (`building`, with its `building_id`).
    static Ref<ResearchPageViewModel> GetInstance(const SourceContext& source, const ResearchCategory& category,
                                                  const Value& params = {});
    /// Whether the city has the bonus and the feature for it.
    static bool UseResearchAwareness();

    ResearchPageViewModel(const SourceContext& source, const ResearchCategory& category, Value params);
    ~ResearchPageViewModel() override;

    int getNodeLevel(std::string_view uid) const override;
    NodeRequirements getNodeRequirements(std::string_view uid, int level) const override;
    std::string getId() const override;
    void freezeAction() override {}
    void unfreezeAction() override {}
    void stop() override;
    void start() override;
    void cleanup() override;

    void refreshUnlocks() override { unlock_manager.refreshUnlocks(); }
    void forceUpdateResearchViewModel(const std::vector<std::string>& uids) override;

    /// A set: one function runs once per change however often it is registered.
    void registerAllResearchUpdate(const PageUpdateCallback& callback);
    void unregisterAllResearchUpdate(const PageUpdateCallback& callback);
    void updateAllNodeViewModels();
    /// The ready ones by power when any, else those that lack something; with the state that they share.
    std::pair<Candidates, ResearchViewModel::AwarenessState> getAvailableResearchViewModels() const;
    /// Researchable nodes at level 0 whose unlock effect has not played for this player.
    std::vector<std::string> getNewlyUnlockedResearchUids(bool include_shown) const;
    Ref<ResearchViewModel> getResearchViewModel(std::string_view uid);

    std::shared_ptr<const SourceContext> source_context;
    const ResearchCategory* research_category = nullptr;
    Value params;
    ResearchUnlockManager unlock_manager;
    std::set<PageUpdateCallback> all_research_updates;
    bool is_alliance_research = false;
    ReverseDependency reverse_dependency;

protected:
    Ref<NodeViewModel> _updateNodeViewModel(std::string_view uid) override;

private:
    void _triggerResearchUpdateCallbacks();
    void _researchGlobalUpdate(const std::string& key, bool removed, int level);

    Connection research_global_update;
};

} // namespace veldrane
