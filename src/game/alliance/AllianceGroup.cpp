/*
 * Tracks the group of the player's alliance and moves the interface along when that group arrives,
 * is deleted, is left or is disbanded. The class's current record is the shared state:
 * WatchCurrent() fills it, and ClearCurrent() and OnDeleteCallback() empty it. A deletion from the
 * server comes in through _delete(), while leaving and disbanding go through their own callbacks,
 * which clear the group and reopen the alliance page. The badge functions add up what waits for
 * the player, with or without a group.
 */
#include "game/alliance/AllianceGroup.h"

#include "framework/data/SyncedClass.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/Alliance.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/groups/AllianceGroupController.h"
#include "game/alliance/groups/AllianceGroupModels.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

constexpr std::string_view kJoined = AllianceGroupController::kAllianceGroupJoinedNotification;
constexpr std::string_view kLeft = AllianceGroupController::kAllianceGroupLeaveNotification;
constexpr std::string_view kDisbanded = AllianceGroupController::kAllianceGroupDisbandedNotification;

struct CurrentGroupWatch {
    Connection creation;
};

void reopenAlliancePage() {
    pushDocument(AllianceGroup::BASE_RML, {{"tab", "alliance"}});
}

} // namespace

Ref<AllianceGroup> AllianceGroup::Current() {
    return Class().current().as<AllianceGroup>();
}

std::optional<int> AllianceGroup::currentGroupId() {
    const Ref<AllianceGroup> group = Current();
    return group ? std::optional(group->group_id()) : std::nullopt;
}

void AllianceGroup::ClearCurrent() {
    const Ref<AllianceGroup> group = Current();
    if (!group)
        return;
    // Forgotten first, so that the deletion is not taken for the server's.
    Class().setCurrent(nullptr);
    // With no current group any more, _delete() finds that this record is not the current one and
    // skips OnDeleteCallback(). The local reference keeps the group alive for its key.
    Class().apply(group->key(), false);
}

Ref<AllianceGroup> AllianceGroup::Wrap(const Value& entry, bool membersAsAlliances) {
    const auto group = make<AllianceGroup>(Unregistered{});
    group->_values = Value::map();
    // Everything is copied except `members` when they are to become alliances; those are wrapped
    // one by one below. An entry without `members` gets no such field, rather than an empty list.
    for (const auto& [key, value] : entry.fields())
        if (key != "members" || !membersAsAlliances)
            group->_values.set(Key(key), value);
    if (membersAsAlliances && entry["members"_k].isPresent()) {
        Value members = Value::list();
        for (const Value& member : entry["members"_k].items())
            members.push(Alliance::Wrap(member));
        group->_values.set("members"_k, members);
    }
    return group;
}

void AllianceGroup::WatchCurrent() {
    Runtime::get<CurrentGroupWatch>().creation = _addCreateListener([](AllianceGroup& group) {
        // The first group to arrive wins: while one is current, later records neither replace it
        // nor announce a join.
        if (Current())
            return;
        setCurrent(Ref<AllianceGroup>(&group));
        // Called after setCurrent(), because the notification takes its group id from the current
        // group.
        OnJoinedCallback();
    });
}

void AllianceGroup::_delete() {
    // Read before the base class deletes the record, so the answer does not depend on what that
    // deletion does to the current one.
    const bool wasCurrent = Current().get() == this;
    SyncedData::_delete();
    if (wasCurrent)
        OnDeleteCallback();
}

Connections AllianceGroup::AddBadgeListener(std::function<void()> listener) {
    Connections listeners;
    listeners += AllianceGroupInvite::_addClassListener(listener);
    listeners += AllianceGroupRequest::_addClassListener(listener);
    // The last registration may take the listener by move; the two before it still needed their
    // own copies.
    listeners += ZRNotificationCenter::GetInstance().addObserver(AllianceController::kBadgeCountUpdateNotification,
                                                                 std::move(listener));
    return listeners;
}

AllianceGroup::BadgeCounts AllianceGroup::GetBadgeCounts() {
    const AllianceBadgeCounts alliance = AllianceController::GetInstance().getBadgeCounts();
    BadgeCounts counts;
    // Inside a group, requests and invites count only for a member who may manage them, while
    // gifts and wars count for everyone. For example, 2 requests, 1 invite, 3 gifts and 1 attack
    // total 7. Outside a group only invitations to the player's side count, and only with the
    // permission to accept them.
    if (Current()) {
        if (AclBase::HasPermission(AllianceGroupPermission::MANAGE_INVITES)) {
            counts.requests = static_cast<double>(AllianceGroupRequest::GetByGroupId().size());
            counts.invites = static_cast<double>(AllianceGroupInvite::GetByGroupId().size());
        }
        counts.gifts = alliance.group_gift_count;
        counts.group_war_attack = alliance.group_war_attack;
        counts.group_war_defense = alliance.group_war_defense;
    } else if (AclBase::HasPermission(AllianceGroupPermission::ACCEPT_INVITE)) {
        counts.invites = static_cast<double>(AllianceGroupInvite::GetByCandidateId().size());
    }
    counts.total = counts.requests + counts.invites + counts.gifts + counts.group_war_attack + counts.group_war_defense;
    return counts;
}

void AllianceGroup::closeAllianceGroupNavScene() {
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    const Ref<rml::Document> bottom = nav ? nav->bottomDocument() : nullptr;
    // Other pages stay untouched: the reset happens only when the alliance page is at the bottom
    // of the stack and the player still has an alliance.
    if (!bottom || bottom->GetSourceURL() != BASE_RML || !AllianceController::GetInstance().hasAlliance())
        return;
    Popup::CloseAll();
    nav->closeAllDocuments();
    reopenAlliancePage();
}

void AllianceGroup::OnDeleteCallback() {
    closeAllianceGroupNavScene();
    Class().setCurrent(nullptr);
}

void AllianceGroup::OnJoinedCallback() {
    const std::optional<int> group = currentGroupId();
    ZRNotificationCenter::GetInstance().post(kJoined, {{"group_id", group ? Value(*group) : Value()}});
}

void AllianceGroup::OnLeaveCallback() {
    // Posted before the group is cleared, so observers that run during the post can still read the
    // group being left.
    ZRNotificationCenter::GetInstance().post(kLeft);
    ClearCurrent();
    reopenAlliancePage();
}

void AllianceGroup::OnDisbandCallback() {
    // The opposite order to leaving: by the time the disbanding is announced, Current() is already
    // empty.
    ClearCurrent();
    ZRNotificationCenter::GetInstance().post(kDisbanded);
    reopenAlliancePage();
}

} // namespace veldrane
