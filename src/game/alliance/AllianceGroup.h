#pragma once

#include "base/Signal.h"
#include "framework/data/SyncedData.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// A group of alliances. Its key is the group id; `Current` is the group of the player's alliance. Groups of others,
/// made from lookups, belong to no class and never become current.
class AllianceGroup final : public SyncedRecord<AllianceGroup> {
public:
    using SyncedRecord::SyncedRecord;

    static constexpr int MAX_MEMBERS = 2;
    static constexpr std::string_view BASE_RML = "alliance.rml";

    /// What the group tab's badge counts.
    struct BadgeCounts {
        double requests = 0;
        double invites = 0;
        double gifts = 0;
        double group_war_attack = 0;
        double group_war_defense = 0;
        double total = 0;
    };

    /// The player's group, or empty.
    static Ref<AllianceGroup> Current();
    /// The id of the player's current group; absent outside a group.
    static std::optional<int> currentGroupId();
    /// Forgets the player's group, as if the server had deleted it.
    static void ClearCurrent();
    /// Someone else's group from an entry of an answer, with every field; its `members` become alliances unless
    /// they are to stay as the server sent them.
    static Ref<AllianceGroup> Wrap(const Value& entry, bool membersAsAlliances = true);
    /// Makes each group that the server sends the player's, as it arrives.
    static void WatchCurrent();

    /// The listener hears of every invitation, request and badge count; the connections end it.
    static Connections AddBadgeListener(std::function<void()> listener);
    static void RemoveBadgeListener(Connections& listeners) { listeners.clear(); }
    static BadgeCounts GetBadgeCounts();
    /// Reopens the alliance page on its alliance tab, where the alliance page is the bottom of the navigation and the
    /// player is still in an alliance.
    static void closeAllianceGroupNavScene();

    static void OnDeleteCallback();
    static void OnJoinedCallback();
    static void OnLeaveCallback();
    static void OnDisbandCallback();

    int group_id() const { return integer("group_id"_k, keyInteger(0)); }
    std::string name() const { return text("name"_k); }
    std::string tag() const { return text("tag"_k); }
    std::int64_t getOwnerMemberId() const { return integer64("owner_member_id"_k); }
    std::string motto() const { return text("motto"_k); }
    std::string description() const { return text("description"_k); }
    std::string primaryLanguage() const { return text("primary_language"_k); }
    int emblemId() const { return integer("emblem_id"_k, 1); }
    bool openRecruitment() const { return field("open_recruitment"_k).truthy(); }
    /// On groups made from lookups: their member alliances.
    Value members() const { return field("members"_k); }

protected:
    void _delete() override;
};

} // namespace veldrane
