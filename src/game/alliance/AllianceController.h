#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class AllianceControllerLoyaltyAdapter;
class GameTimer;
class SyncedData;

struct OwnedWonder {
    int province_id = 0;
    std::optional<double> protection_end_time;
};

/// A capital that the alliance holds; `ruin_name` is a text key.
struct OwnedCapital {
    std::string ruin_name;
    int province_id = 0;
};

/// The badge keys of the server, personal or shared by the alliance.
namespace AllianceBadge {
inline constexpr std::string_view COMMENT = "alliance_comments";
inline constexpr std::string_view ALLIANCE_INVITE = "alliance_incoming_invites";
inline constexpr std::string_view EMPIRE_INVITE = "alliance_outgoing_invites";
inline constexpr std::string_view GIFT = "alliance_gifts";
inline constexpr std::string_view WAR_RALLY = "alliance_war_attack";
inline constexpr std::string_view WAR_DEFENSE = "alliance_war_defense";
inline constexpr std::string_view WAR_RALLY_GROUP = "alliance_group_war_attack";
inline constexpr std::string_view WAR_DEFENSE_GROUP = "alliance_group_war_defense";
inline constexpr std::string_view GROUP_GIFT = "alliance_group_gifts";
} // namespace AllianceBadge

/// The numbers behind the alliance badges.
struct AllianceBadgeCounts {
    double comment_count = 0;
    double gift_count = 0;
    double group_gift_count = 0;
    double invite_count = 0;
    double war_attack = 0;
    double war_defense = 0;
    double group_war_attack = 0;
    double group_war_defense = 0;
    double help_count = 0;
    std::optional<double> research_count;
    std::optional<double> territory_count;
    double total = 0;
    /// Without the alliance group's share.
    double alliance_total = 0;
    /// The invitations that the player has received; not in the total.
    double empire_invite = 0;
};

/// The player's membership of an alliance: the one alliance record, its badge counts, its real-time events and the
/// help lists.
///
/// The record is replaced whole whenever the server sends a new one, so callers read it through the controller each
/// time and never keep it.
class AllianceController final : public Singleton<AllianceController> {
public:
    static constexpr int ALLIANCE_MAX_MEMBERS = 100;
    static constexpr int ALLIANCE_CHANGE_SYMBOL_COST = 100;
    static constexpr int ALLIANCE_MAX_MOTTO_LENGTH = 20;
    static constexpr std::string_view ALLIANCE_INCREASE_LOYALTY_CHAT_ACTION = "alliance_increase_loyalty_chat_action";
    static constexpr std::string_view ALLIANCE_CLAIM_LOYALTY_CHAT_ACTION = "alliance_claim_loyalty_chat_action";

    static constexpr std::string_view kAllianceUpdateNotification = "AllianceUpdate";
    static constexpr std::string_view kAllianceUserPromotedNotification = "AllianceUserPromoted";
    static constexpr std::string_view kAllianceUserDemotedNotification = "AllianceUserDemoted";
    static constexpr std::string_view kAllianceUserKickedNotification = "AllianceUserKicked";
    static constexpr std::string_view kAllianceMemberUpdateNotification = "AllianceMemberUpdate";
    static constexpr std::string_view kAllianceAdminUpdateNotification = "AllianceAdminUpdate";
    static constexpr std::string_view kAllianceJoinedNotification = "AllianceJoined";
    static constexpr std::string_view kAllianceLeftNotification = "AllianceLeft";
    static constexpr std::string_view kAllianceCreatedNotification = "AllianceCreated";
    static constexpr std::string_view kAllianceDisbandedNotification = "AllianceDisbanded";
    static constexpr std::string_view kAllianceUserReceivedOwnershipNotification = "AllianceUserReceivedOwnership";
    static constexpr std::string_view kAllianceUserReceivedKingshipNotification = "AllianceUserReceivedKingship";
    static constexpr std::string_view kAllianceSymbolUpdateNotification = "AllianceSymbolUpdate";
    static constexpr std::string_view kAllianceSyncNotification = "AllianceSync";
    static constexpr std::string_view kAllianceWonderProtectionNotification = "AllianceWonderProtection";
    static constexpr std::string_view kAllianceProfileLoadFailureNotification = "AllianceProfileLoadFailure";
    static constexpr std::string_view kAllianceBadgesNotification = "alliance_badges";
    static constexpr std::string_view kBadgeCountUpdateNotification = "badge_count_update";

    AllianceController();
    ~AllianceController();
    /// Starts the loyalty chat, which asks for the controller as soon as its gate is open.
    void init();

    // The record

    bool hasAlliance() const;
    /// 0 without an alliance.
    int getAllianceId() const;
    /// The record itself; absent without an alliance. Read it anew each time.
    Value getAlliance() const;
    /// The record whatever the state, for the few readers that need its fields without an alliance.
    const Value& record() const { return g_alliance(); }
    Value getAllianceColor() const;
    std::string getTag() const;
    static std::string genDisplayTag(std::string_view tag);
    static std::string genDisplayName(std::string_view name, std::string_view tag);
    /// The player's own rank; higher is more senior. 0 without one.
    int getMemberRank() const;
    std::optional<int> memberRank() const;
    std::vector<OwnedWonder> wonders_owned() const;
    std::vector<OwnedCapital> capitals_owned() const;
    std::string getLocalizedTitleFromId(int wonderTitleId) const;

    void setAlliance(Value record, bool suppressNotification = true);
    void clearAlliance();
    void handleAllianceMessage(const Value& data);
    /// Asks the server for the whole record; false without an alliance, when nothing is sent.
    bool sync(bool showSpinner = true);
    static void closeAllianceNavScene();
    static double getCreationCost();

    bool getIsoCheckStatus() const { return _checkedIso; }
    void setIsoCheckStatus() { _checkedIso = true; }

    // Badges

    const std::map<std::string, double, std::less<>>& getSharedCounts() const { return shared_counts; }
    void syncSharedCounts(const Value& counts);
    AllianceBadgeCounts getBadgeCounts() const;
    void updateNavBadge();
    void handleBadgeCountUpdate();

    /// Copies the power and vassals of the player's alliance from its statistics record, and tells the pages.
    static void handleAllianceStatsUpdate(std::string_view key, const SyncedData* record);

    // Real-time events

    void processRTE(std::string_view event, const Value& payload);

    // Helps

    /// Asks for the help lists; the callback gets the answer.
    void syncHelps(std::function<void(const Value&)> callback = {});
    /// Marks the player's own helps of the help lists as granted in the current city, as their answers did before a
    /// restart, so that no help button offers them again.
    void markOwnHelps();
    void initHelpCurrencyTimer();
    void clear();

    /// When true, joining and leaving show no popup.
    bool skip_show_join_leave = false;
    /// Counts the day's first alliance message toward the loyalty reward.
    std::unique_ptr<AllianceControllerLoyaltyAdapter> loyalty_adapter;

private:
    void processAllianceUpdate(const Value& payload);
    void processAllianceAdminUpdate(const Value& payload);
    void processAllianceMemberUpdate(const Value& payload);
    void processAllianceJoined(const Value& payload);
    void processAllianceLeft(const Value& payload);
    void processAllianceCreated(const Value& payload);
    void processAllianceDisbanded(const Value& payload);
    void processAllianceUserKicked(const Value& payload);
    void processAllianceUserReceivedOwnership(const Value& payload);
    void processAllianceUserReceivedKingship(const Value& payload);
    void processAllianceUserPromoted(const Value& payload);
    void processAllianceUserDemoted(const Value& payload);
    void processRankChange(std::string_view event, const Value& payload);
    void processAllianceAddWonderNew(const Value& payload);
    void processAllianceRemoveWonderNew(const Value& payload);
    void processAllianceWonderProtectionChangedNew(const Value& payload);
    void processAllianceLoyaltyChat(const Value& payload);
    void processAllianceSync(const Value& payload);
    void processAllianceHelpRequestEvent(const Value& payload);
    void processAllianceHelpOwnerRequestEvent(const Value& payload);
    void processAllianceHelpFinishedEvent(const Value& payload);
    void processAllianceHelpOwnerFinishedEvent(const Value& payload);
    void processAllianceHelpedEvent(const Value& payload);

    /// The one record, which other code reaches as the global alliance record too.
    Value& g_alliance() const;
    void localizePremadeOwner();
    void onHelpCurrencyTime();

    std::map<std::string, double, std::less<>> shared_counts;
    bool _checkedIso = false;
    bool listener_added = false;
    Ref<GameTimer> gen_timer;
    double check_time = 0;
    double gen_time = 0;
    /// The mark of each of the player's own helps, by help id, to clear when the help ends.
    std::map<std::string, std::string, std::less<>> _ownHelpKeys;
    /// Whether the alliance's record asked for the help lists, which it does once.
    bool _helpListsAsked = false;
    Connections _observers;
    Connections _helpCurrencyObservers;
    Lifetime _lifetime;
};

} // namespace veldrane
