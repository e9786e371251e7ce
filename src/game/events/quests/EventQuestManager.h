#pragma once

#include "base/Runtime.h"
#include "base/Value.h"
#include "framework/net/NetRequest.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veldrane {

class EventQuestLevel;
class UserEventQuestCategory;
class ViewModel;
namespace platform {
class ZRTimer;
}

/// The client's one way to the server's event quests: the periodic sync, claims with their expected outcome, guild
/// and map events, and the feedback of a claim.
class EventQuestManager final : public Singleton<EventQuestManager> {
public:
    static constexpr double SYNC_INTERVAL = 1800;
    static constexpr std::string_view NOTIFICATION_SHOW_QUEST_BAR = "EVENT_SHOW_QUEST_BAR";
    static constexpr std::string_view kClaimMilestoneNotification = "FTE_QUEST_CLAIM_MILESTONE";
    static constexpr int kMostFlyingIcons = 5;

    using Callback = std::function<void(const Value& reply)>;

    /// One request per action at a time: callbacks asked for meanwhile wait for its answer.
    void syncWithServer(std::string_view action = "sync_quests_status", Callback callback = {},
                        const Ref<ViewModel>& callbackView = {});
    void claimQuest(const Ref<EventQuestLevel>& level, Callback claimCallback = {}, const Ref<ViewModel>& owner = {},
                    bool noQueue = false, bool skipToast = false);
    void claimMilestone(const Ref<UserEventQuestCategory>& category, bool claimAll = false, Callback claimCallback = {},
                        bool skipToast = false, bool noQueue = false, bool precallClaimCallback = false);
    void getGuildEventProgress(int guildId, int categoryId, int categoryCounter, Callback progressCallback = {},
                               const Ref<ViewModel>& owner = {});
    void claimGuildEvent(const Ref<ViewModel>& view, const Ref<UserEventQuestCategory>& category, Callback callback);
    void claimMapEvent(const Ref<ViewModel>& view, const Ref<UserEventQuestCategory>& category, Callback callback);
    void checkAndGetClaimableGuildEvent(const Ref<ViewModel>& view, std::function<void()> callback);
    void syncQuestsComplete(const Ref<UserEventQuestCategory>& category, Callback callback);

    void showToastRewardForQuest(const EventQuestLevel& level);
    /// The start of a claim's feedback: false, with nothing played, while a tutorial leads; else the claim's sound,
    /// and true, so that the caller shows what the claim paid.
    static bool StartClaimFeedback();
    void showToastRewardForCategory();
    void onGoto(std::string_view uid, const Value& params = {});

    /// Whether a request of that action is out.
    bool isSyncing(std::string_view action) const { return _syncingStates.contains(action); }

    /// For the quest screens.
    bool ShowAnim = true;

    /// Starts the sync timer; sends nothing.
    void init();

private:
    struct Waiting {
        Callback callback;
        /// What the callback belongs to; empty for none.
        RequestOwner owner;
    };

    void finishSync(const std::string& action, const Value* reply);
    /// Flies the rewards one after the other, from `next`.
    void flyRewards(std::vector<std::pair<std::string, double>> rewards, std::size_t next);

    std::map<std::string, std::vector<Waiting>, std::less<>> _syncingStates;
    Ref<platform::ZRTimer> _syncTimer;
    Lifetime _lifetime;
};

} // namespace veldrane
