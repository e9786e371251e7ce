/*
 * Runs the alliance group page, which has one half for a player in a group and another for a
 * player outside any. `refresh` picks the half from `AllianceGroup::Current()` and starts the
 * requests that fill it; a reply that brings a list clears the old rows and builds them anew.
 * Buttons in the rows send further requests, and the screen then follows from the reply or from
 * the record listeners set up in `onLoad`. Requests about the group are sent with `_groupId`,
 * while `_shownGroupId` tells a change within the shown group from a change of group.
 */
#include "game/alliance/screens/AllianceScreens.h"

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/LanguageMapping.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/Alliance.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/EmpireAllianceGift.h"
#include "game/alliance/groups/AllianceGroupController.h"
#include "game/alliance/groups/AllianceGroupModels.h"
#include "game/alliance/groups/GroupFramework.h"

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <map>

namespace veldrane::AllianceScreens {

namespace {

using Permission = std::string_view;
namespace Can = AllianceGroupPermission;

/// What the settings page lets a group's members change, any of which opens it.
constexpr Permission kSettings[] = {Can::SET_NAME_TAG,         Can::SET_MOTTO,  Can::SET_DESCRIPTION,
                                    Can::SET_PRIMARY_LANGUAGE, Can::SET_EMBLEM, Can::OPEN_RECRUITMENT};

/// The player's alliance group: who is in it, how it stands, the gifts it gave the player, its mail, its blocks and the
/// alliances asking to join; outside a group, founding one or asking to join one nearby.
class AllianceGroupPage final : public DocumentController {
    // Listeners go in before the closing `refresh`, so a record that changes while the first
    // requests are out is already followed. The joined, leave and disbanded notifications all lead
    // to a full `refresh`, as each may swap the page's two halves.
    void onLoad() override {
        publish("getTopTitle", [] { return localize("alliancegroup_menu_title"); });
        for (const std::string_view name : {AllianceGroupController::kAllianceGroupJoinedNotification,
                                            AllianceGroupController::kAllianceGroupLeaveNotification,
                                            AllianceGroupController::kAllianceGroupDisbandedNotification})
            observe(name, [this] { refresh(); });
        // The group's own record tells what it says of itself; only another group, or none, changes the rest.
        listenTo<AllianceGroup>(guard([this] {
            // With `_shownGroupId` at 7, a change to group 7 rewrites the name and identity alone,
            // without new requests. If the current group is now 9, or there is none, the whole
            // page is redone.
            const Ref<AllianceGroup> group = AllianceGroup::Current();
            if (!group || group->group_id() != _shownGroupId)
                return refresh();
            setText("group_name", AllianceController::genDisplayName(group->name(), group->tag()));
            fillIdentity(*group);
        }));
        // An alliance that joins or leaves changes the memberships, not the group's own record.
        listenTo<AllianceGroupMember>(guard([this] { refresh(); }));
        // One record type serves both halves of the page: requests made to the player's group and
        // requests sent by the player's alliance. Both lists are redone without a test, since each
        // method empties its own list when it has nothing to show on the current side.
        listenTo<AllianceGroupRequest>(guard([this] {
            fillRequests();
            askForSentRequests();
        }));
        // An invitation sent or withdrawn also changes which candidates still have a button, so in
        // a group `fillInvites` redraws the candidates as well.
        listenTo<AllianceGroupInvite>(guard([this] { fillInvites(); }));
        onClick("invite_search_button", [this] { searchCandidates(); });
        onClick("create_button", [this] { create(); });
        onClick("leave_button", [this] { leave(); });
        onClick("disband_button", [this] { disband(); });
        onClick("mail_button", [this] { sendMail(); });
        onClick("block_button", [this] { blockByName(); });
        onClick("group_profile_button", [] { AllianceGroupRoutes::OpenPublicProfile(); });
        onClick("group_settings_button", [] { pushDocument(kGroupSettingsPage); });
        onClick("group_search_button", [this] { search(); });
        // Each field of the founding form says, once left, whether the name or tag may still be had.
        on("group_name_field", "blur", [this] { checkName(getValue("group_name_field")); });
        // No `whenFree` is passed here, so leaving a field only updates its note; `create` hands a
        // continuation to the same methods.
        on("group_tag_field", "blur", [this] { checkTag(getValue("group_tag_field")); });
        observeGifts();
        refresh();
    }

    // Only wires the reactions, once, from `onLoad`; the gifts themselves are asked for by
    // `refresh` and by the ready event.
    void observeGifts() {
        using Gifts = EmpireAllianceGroupGift;
        onClick("group_gifts_open_all", [this] { Gifts::OpenAllGifts().next(guard([this] { fillGifts(); })); });
        // Discarding them all changes no list of itself: the answer names the gifts that went, each now inactive.
        onClick("group_gifts_clear_all", [this] {
            Gifts::ClearAllGifts(0).next(guard([this](const Value& answer) {
                // Loading comes first, so that the stored gifts turn inactive; `fillGifts` then
                // drops them. In the other order the discarded gifts would still be listed.
                Gifts::LoadRawGifts(answer["gifts"_k]);
                fillGifts();
            }));
        });
        for (const std::string_view name :
             {Gifts::Kind.openedNotification, Gifts::Kind.clearNotification, Gifts::Kind.openAllNotification})
            observe(name, [this] { fillGifts(); });
        // A second observer on the opened notification, beside the one that redraws the list. The
        // note carries its data as JSON text, which has to be decoded before `ShowGiftReceived`
        // takes it.
        observe(Gifts::Kind.openedNotification,
                [](const Notification& note) { ShowGiftReceived(json::decode(note.userInfo["data"_k].view())); });
        own(RTE::addObserver(std::string(Gifts::Kind.readyEvent), guard([this](const std::string&, const Value&) {
                                 // The event is observed in both halves of the page, but outside a
                                 // group there is no list of group gifts to fill, so nothing is
                                 // asked.
                                 if (AllianceGroup::Current())
                                     askForGifts();
                             })));
    }

    // May run again and again: it sets the visibility of both halves on each call, and the lists
    // are cleared before they are refilled. Outside a group it returns early, so whatever that
    // half needs must come before the `return`.
    void refresh() {
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        setVisible("in_group", bool(group));
        setVisible("no_group", !group);
        // Recorded before the branch, so that leaving a group stores 0 and the `AllianceGroup`
        // listener sees the next group as a new one.
        _shownGroupId = group ? group->group_id() : 0;
        if (!group) {
            setVisible("create_section", AclBase::HasPermission(Can::CREATE));
            askForJoinList();
            fillInvites();
            askForSentRequests();
            return;
        }
        // Has to be set ahead of the calls below, as the member, stats and block requests all send
        // it.
        _groupId = group->group_id();
        setText("group_name", AllianceController::genDisplayName(group->name(), group->tag()));
        // Ownership decides which way out is offered, and permission whether it is offered at all.
        // An owner with both permissions sees only the disband button; another member with both
        // sees only the leave button.
        const bool owner = AllianceGroupController::IsCurrentOwner();
        setVisible("leave_button", !owner && AclBase::HasPermission(Can::LEAVE));
        setVisible("disband_button", owner && AclBase::HasPermission(Can::DISBAND));
        setVisible("mail_section", AclBase::HasPermission(Can::MAIL));
        setVisible("blocks_section", AclBase::HasPermission(Can::MANAGE_ALLIANCE_BLOCKS));
        setVisible("group_settings_button", std::ranges::any_of(kSettings, AclBase::HasPermission));
        setVisible("invite_section", AclBase::HasPermission(Can::INVITE));
        fillIdentity(*group);
        askForMembers();
        askForStats();
        askForGifts();
        askForBlocks();
        fillRequests();
        fillInvites();
    }

    /// What the group says of itself, as its record holds it.
    void fillIdentity(const AllianceGroup& group) {
        // When no static emblem is found for the id, the general group icon stands in, as it does
        // in the rows of `fillGroupList`.
        const AllianceGroupStaticEmblem* emblem = AllianceGroupStaticEmblem::Get(group.emblemId());
        setImage("group_emblem", emblem ? emblem->text("image"_k) : std::string("alliance_group_icon.svg"));
        // A motto and a description show as their members wrote them.
        if (group.motto().empty())
            setLocalizedText("group_motto", "alliancegroup_no_motto");
        else
            setText("group_motto", group.motto());
        setText("group_description", group.description());
        setVisible("group_description", !group.description().empty());
        const std::string language = group.primaryLanguage();
        // An empty language hides the row and leaves its text alone. Otherwise the language
        // becomes part of a text key: `fr` gives `alliance_language_fr`, whose localized text is
        // then put into the row's own text.
        setVisible("group_language", !language.empty());
        if (!language.empty())
            setLocalizedText("group_language", "alliancegroup_language_row",
                             {{"language", localize("alliance_language_" + language)}});
    }

    // Goes through `netRequest` directly, since the action belongs to the server's `gift`
    // controller. The reply is loaded into the gift store first, because `fillGifts` reads from
    // that store and not from the reply.
    void askForGifts() {
        netRequest({.controller = "gift",
                    .action = "get_alliance_group_gifts",
                    .callback = guard([this](const Value& reply) {
                        EmpireAllianceGroupGift::LoadRawGifts(reply["gifts"_k]);
                        fillGifts();
                    }),
                    ._noqueue = true});
    }

    /// The group's gifts still to open, the newest first.
    void fillGifts() {
        using Gifts = EmpireAllianceGroupGift;
        // Gifts that are no longer active go before the list is read, so the rows, the empty note
        // and the two bulk buttons all rest on the same remaining gifts.
        Gifts::ClearNonActiveGifts();
        std::vector<Ref<EmpireGift>> gifts;
        for (const auto& [key, gift] : Gifts::GetAllNonInactive())
            gifts.push_back(gift);
        // Relies on `GetAllNonInactive` giving the oldest first: gifts 3, 5 and 8 in that order
        // become rows 8, 5 and 3.
        std::ranges::reverse(gifts);
        setVisible("group_gifts_empty", gifts.empty());
        setEnabled("group_gifts_open_all", !gifts.empty());
        setEnabled("group_gifts_clear_all", !gifts.empty());
        removeChildren("group_gift_list");
        for (const Ref<EmpireGift>& gift : gifts) {
            // The row's id joins both ids, as a gift is opened and cleared by the pair: group 4
            // with awarded gift 17 gives `group_gift_4_17`.
            const Subtree row =
                append("group_gift_list", markup("<component src='row' id='group_gift_{}_{}'/>",
                                                 gift->getGroupId().text(), gift->getAwardedGiftId().text()));
            // The callbacks wait for no reply; the notifications observed in `observeGifts` redraw
            // the list once a gift is opened or cleared.
            AllianceScreens::FillGiftRow(
                row, *gift, [](const Value& groupId, const Value& giftId) { Gifts::OpenGift(groupId, giftId, 0); },
                [](const Value& groupId, const Value& giftId) { Gifts::ClearGift(groupId, giftId, 0); });
        }
    }

    // Works in two steps: the lookup gives the member alliances and a row for each with its name
    // and size, then `askForMemberStrength` asks for their records and rewrites the details in
    // place. `_memberRows` joins the two replies by alliance id.
    void askForMembers() {
        AllianceGroupController::Lookup(_groupId, this).next(guard([this](const Value& found) {
            const Ref<AllianceGroup> group = found.as<AllianceGroup>();
            removeChildren("member_list");
            if (!group)
                return;
            std::vector<std::int64_t> ids;
            // Emptied before the new rows go in, because its entries refer to rows just removed
            // from `member_list`.
            _memberRows.clear();
            for (const Value& entry : group->members().items()) {
                const Ref<Alliance> member = entry.as<Alliance>();
                // An entry that is no alliance, or has no id, gets no row: the profile button and
                // the second request both need the id.
                if (!member || !member->getGroupId())
                    continue;
                const std::int64_t id = *member->getGroupId();
                const Subtree row = append("member_list", markup("<component src='row'/>"));
                _memberRows[id] = row;
                row.setImage("icon", "emblem_1.svg");
                row.setText("name", AllianceController::genDisplayName(member->getName().value_or(""),
                                                                       member->getTag().value_or("")));
                // A missing size counts as 0 and takes the plural text; only exactly 1 takes the
                // singular.
                const int size = member->getSize().value_or(0);
                row.setLocalizedText("detail", size == 1 ? "alliancegroup_member_row_one" : "alliancegroup_member_row",
                                     {{"count", size}});
                row.setMarkup("action", markup("<div id='profile' class='button compact quiet'>{}</div>",
                                               localize("alliance_profile_button")));
                row.onClick("profile", [id] { AllianceGroupController::ShowIndividualProfile(id); });
                ids.push_back(id);
            }
            askForMemberStrength(ids);
        }));
    }

    /// Each member alliance's own record, for its power beside its size.
    void askForMemberStrength(const std::vector<std::int64_t>& ids) {
        // A group that yielded no rows has nothing to complete, so the server is not asked.
        if (ids.empty())
            return;
        AllianceGroupController::GetIndividuals(ids, this).next(guard([this](const Value& found) {
            for (const Value& alliance : found["alliances"_k].items()) {
                // Matching by `alliance_id` makes the order of the reply irrelevant. With rows for
                // 12 and 15, a record for 15 rewrites that row alone, and one for 20 is passed
                // over.
                const auto row = _memberRows.find(alliance["alliance_id"_k].integer64());
                if (row == _memberRows.end())
                    continue;
                const int size = alliance["member_count"_k].integer();
                // Replaces the text that `askForMembers` set, so the size has to be given again
                // along with the power.
                row->second.setLocalizedText(
                    "detail", size == 1 ? "alliancegroup_member_row_power_one" : "alliancegroup_member_row_power",
                    {{"count", size}, {"power", comma_format(alliance["power"_k].number())}});
            }
        }));
    }

    // The totals come from their own request and not from the member rows, so this line does not
    // depend on when `askForMembers` is answered.
    void askForStats() {
        AllianceGroupController::GetAllianceGroupStats(_groupId, this).next(guard([this](const Value& stats) {
            setLocalizedText("group_stats", "alliancegroup_stats",
                             {{"power", comma_format(stats["power"_k].number())},
                              {"members", stats["member_count"_k].integer()},
                              {"alliances", stats["alliance_count"_k].integer()}});
        }));
    }

    // Asks for blocked alliances and blocked empires apart, each reply rebuilding only its own
    // list. It is called again after a block or unblock, so the lists show what the server holds
    // and not a local edit.
    void askForBlocks() {
        // `refresh` hides the section from those without this permission but still makes the call,
        // so the requests are stopped here.
        if (!AclBase::HasPermission(Can::MANAGE_ALLIANCE_BLOCKS))
            return;
        AllianceGroupController::GetBlockedAlliances(_groupId, this).next(guard([this](const Value& blocked) {
            removeChildren("block_list");
            // The two replies may come in either order, so each stores its own count and adds the
            // other's latest. No alliances and 2 empires end at 0 + 2, which hides the empty note
            // whichever reply comes last.
            _blockedAlliances = blocked["alliances"_k].size();
            setVisible("blocks_empty", _blockedAlliances + _blockedEmpires == 0);
            for (const Value& alliance : blocked["alliances"_k].items()) {
                const Subtree row = append("block_list", markup("<component src='row'/>"));
                row.setImage("icon", "icon_cross.svg");
                row.setText("name",
                            AllianceController::genDisplayName(alliance["name"_k].text(), alliance["tag"_k].text()));
                row.setMarkup("action",
                              markup("<div class='button compact'>{}</div>", localize("alliancegroup_unblock")));
                // The id is copied into the handler, as `alliance` is a loop reference that does
                // not outlive the reply.
                row.onClick("action", [this, id = alliance["alliance_id"_k].integer64()](rml::Event&) {
                    AllianceGroupController::UnblockAlliance(_groupId, id, this).next(guard([this](const Value&) {
                        askForBlocks();
                    }));
                });
            }
        }));
        AllianceGroupController::GetBlockedEmpires(_groupId, this).next(guard([this](const Value& blocked) {
            removeChildren("empire_block_list");
            _blockedEmpires = blocked["empires"_k].size();
            setVisible("blocks_empty", _blockedAlliances + _blockedEmpires == 0);
            for (const Value& empire : blocked["empires"_k].items()) {
                const Subtree row = append("empire_block_list", markup("<component src='row'/>"));
                row.setImage("icon", "icon_cross.svg");
                // A player's name shows as the player wrote it.
                row.setText("name", empire["name"_k].text());
                row.setMarkup("action",
                              markup("<div class='button compact'>{}</div>", localize("alliancegroup_unblock")));
                // A blocked empire is named by two ids, the user's and the empire's, and both go
                // back to the server to lift the block.
                row.onClick("action", [this, user = empire["user_id"_k].integer64(),
                                       empireId = empire["empire_id"_k].integer(1)](rml::Event&) {
                    AllianceGroupController::UnblockEmpire(_groupId, user, empireId, this)
                        .next(guard([this](const Value&) { askForBlocks(); }));
                });
            }
        }));
    }

    /// Blocks the first alliance whose name or tag the search finds, else the first player of that name.
    void blockByName() {
        const std::string name = getValue("block_field");
        if (name.empty())
            return;
        // `name` is copied into the handler because the search for a player needs it after this
        // reply, when the field may hold something else.
        AllianceGroupController::SearchAllianceBlock(_groupId, name, this).next(guard([this, name](const Value& found) {
            // A first entry that is no table means that no alliance was found, and only then is
            // the name tried as a player's. An alliance thus wins over a player of the same name.
            const Value first = found["alliances"_k].at(0);
            if (!first.isTable())
                return blockPlayerNamed(name);
            AllianceGroupController::BlockAlliance(_groupId, first["alliance_id"_k].integer64(), this)
                .next(guard([this](const Value&) { blocked(); }));
        }));
    }

    // Second half of `blockByName`. Nothing is tried after it, so an empty result here ends in a
    // toast, while an empty alliance search stays silent.
    void blockPlayerNamed(const std::string& name) {
        AllianceGroupController::SearchEmpireBlock(_groupId, name, this).next(guard([this](const Value& found) {
            const Value first = found["empires"_k].at(0);
            if (!first.isTable()) {
                Toasts::pushToast("alliancegroup_menu_title", localize("alliancegroup_block_not_found"));
                return;
            }
            AllianceGroupController::BlockEmpire(_groupId, first["user_id"_k].integer64(),
                                                 first["empire_id"_k].integer(1), this)
                .next(guard([this](const Value&) { blocked(); }));
        }));
    }

    // Common end of both ways to block. It runs only once the server has taken the block, so a
    // name that was refused stays in the field.
    void blocked() {
        setValue("block_field", "");
        askForBlocks();
    }

    // Without the permission, or outside a group, the vector is empty, which clears the rows and
    // hides the heading with no branch of its own.
    void fillRequests() {
        removeChildren("request_list");
        const bool manages = AclBase::HasPermission(Can::MANAGE_REQEUSTS);
        const std::vector<Ref<AllianceGroupRequest>> requests =
            manages ? AllianceGroupRequest::GetByGroupId() : std::vector<Ref<AllianceGroupRequest>>{};
        setVisible("requests_heading", !requests.empty());
        for (const Ref<AllianceGroupRequest>& request : requests) {
            const Subtree row = append("request_list", markup("<component src='row'/>"));
            row.setImage("icon", "alliance_group_icon.svg");
            row.setText("name", AllianceController::genDisplayName(request->text("alliance_name"_k),
                                                                   request->text("alliance_tag"_k)));
            row.setMarkup("action", markup("<div id='accept' class='button compact primary'>{}</div>"
                                           "<div id='decline' class='button compact cancel'>{}</div>",
                                           localize("alliancegroup_accept"), localize("alliancegroup_decline")));
            // Both buttons send this id with `_groupId` and handle no reply: the
            // `AllianceGroupRequest` listener redraws the list when the records change.
            const std::int64_t alliance = request->candidate_id();
            row.onClick("accept", [this, alliance](rml::Event&) {
                AllianceGroupController::AcceptRequest(_groupId, alliance, this);
            });
            row.onClick("decline", [this, alliance](rml::Event&) {
                AllianceGroupController::DeclineRequest(_groupId, alliance, this);
            });
        }
    }

    /// Alliances outside any group whose name or tag holds the searched words, each to be invited once.
    void searchCandidates() {
        // A term of nothing but blanks trims to an empty one and is not sent; the candidates of
        // the last search then stay on the page.
        const std::string term(strings::trim(getValue("invite_field")));
        if (term.empty())
            return;
        AllianceGroupController::SearchForCandidates(term, this).next(guard([this](const Value& answer) {
            // Kept in the page, so that the rows can be redrawn without another search when an
            // invitation changes.
            _candidates = answer["candidates"_k];
            fillCandidates();
        }));
    }

    void fillCandidates() {
        removeChildren("candidate_list");
        // Before the first answer `_candidates` is absent, and the empty note stays hidden; it
        // shows only after a search that found nobody.
        setVisible("candidates_empty", _candidates.isPresent() && _candidates.empty());
        for (const Value& item : _candidates.items()) {
            const Ref<GroupCandidate> candidate = item.as<GroupCandidate>();
            if (!candidate)
                continue;
            // Read from the candidate object and not from its entry: this is the id under which
            // the alliance would join, the one that `invited` compares with those of the
            // invitations.
            const std::int64_t id = candidate->candidate_id.integer64();
            const Subtree row = append("candidate_list", markup("<component src='row' id='candidate_{}'/>", id));
            row.setImage("icon", "alliance_icon.svg");
            row.setText("name", AllianceController::genDisplayName(candidate->entry["name"_k].text(),
                                                                   candidate->entry["tag"_k].text()));
            const int size = candidate->entry["size"_k].integer();
            row.setLocalizedText("detail", size == 1 ? "alliancegroup_member_row_one" : "alliancegroup_member_row",
                                 {{"count", size}});
            // An alliance already invited gets a label in place of the button. After a click, the
            // new invitation record reaches the `AllianceGroupInvite` listener, which leads back
            // here and turns the button into the label.
            if (invited(id)) {
                row.setLocalizedText("action", "alliancegroup_invited");
                continue;
            }
            row.setMarkup("action",
                          markup("<div class='button compact primary'>{}</div>", localize("alliancegroup_invite")));
            row.onClick("action", [this, id](rml::Event&) {
                AllianceGroupController::Invite(_groupId, id, this).next(guard([](const Value&) {
                    Toasts::pushToast("alliancegroup_menu_title", localize("alliancegroup_invite_sent"));
                }));
            });
        }
    }

    // Looks through the current group's invitations whatever the `MANAGE_INVITES` permission says,
    // so a member who may invite but not withdraw still sees who was asked.
    static bool invited(std::int64_t allianceId) {
        return std::ranges::any_of(AllianceGroupInvite::GetByGroupId(), [&](const Ref<AllianceGroupInvite>& invite) {
            return invite->candidate_id() == allianceId;
        });
    }

    /// In a group, the invitations that it sent, for those who may take them back; outside one, those that the
    /// player's alliance received, to take or to turn down.
    void fillInvites() {
        // Both lists are emptied, though only one is filled below, as the player may have joined
        // or left a group since the last call.
        removeChildren("sent_invite_list");
        removeChildren("received_invite_list");
        if (AllianceGroup::Current()) {
            fillCandidates();
            fillSentInvites();
            return;
        }
        const std::vector<Ref<AllianceGroupInvite>> received = AllianceGroupInvite::GetByCandidateId();
        setVisible("received_invites_heading", !received.empty());
        const bool mayAccept = AclBase::HasPermission(Can::ACCEPT_INVITE);
        const bool mayReject = AclBase::HasPermission(Can::REJECT_INVITE);
        for (const Ref<AllianceGroupInvite>& invite : received) {
            const std::int64_t group = invite->group_id();
            const Subtree row = append("received_invite_list", markup("<component src='row' id='invite_{}'/>", group));
            row.setImage("icon", "alliance_group_icon.svg");
            row.setText("name",
                        AllianceController::genDisplayName(invite->text("group_name"_k), invite->text("group_tag"_k)));
            row.setLocalizedText("detail", "alliancegroup_invited_you");
            const Markup accept = mayAccept ? markup("<div id='accept' class='button compact primary'>{}</div>",
                                                     localize("alliancegroup_accept"))
                                            : Markup();
            const Markup decline = mayReject ? markup("<div id='decline' class='button compact cancel'>{}</div>",
                                                      localize("alliancegroup_decline"))
                                             : Markup();
            // Either part may be empty markup: a player who may only reject gets the decline
            // button alone, and one with neither right sees just the invitation.
            row.setMarkup("action", markup("{}{}", accept, decline));
            // Accepting needs the follow-up steps of `acceptInvite`, as the page must change to
            // its other half. Rejecting leaves the player outside a group, and the listener on
            // invitations redraws the list.
            row.onClick("accept", [this, group](rml::Event&) { acceptInvite(group); });
            row.onClick("decline", [this, group](rml::Event&) { AllianceGroupController::RejectInvite(group, this); });
        }
    }

    // Only appends rows, counting on `fillInvites` to have emptied the list; called by itself it
    // would repeat them.
    void fillSentInvites() {
        const std::vector<Ref<AllianceGroupInvite>> sent = AclBase::HasPermission(Can::MANAGE_INVITES)
                                                               ? AllianceGroupInvite::GetByGroupId()
                                                               : std::vector<Ref<AllianceGroupInvite>>{};
        setVisible("sent_invites_heading", !sent.empty());
        for (const Ref<AllianceGroupInvite>& invite : sent) {
            const Subtree row = append("sent_invite_list", markup("<component src='row'/>"));
            row.setImage("icon", "alliance_icon.svg");
            row.setText("name", AllianceController::genDisplayName(invite->text("alliance_name"_k),
                                                                   invite->text("alliance_tag"_k)));
            row.setMarkup("action", markup("<div class='button compact cancel'>{}</div>",
                                           localize("alliancegroup_cancel_invite")));
            row.onClick("action", [this, alliance = invite->candidate_id()](rml::Event&) {
                AllianceGroupController::CancelInvite(_groupId, alliance, this);
            });
        }
    }

    /// Outside a group, the groups that the player's alliance has asked to join, by their names, each to be taken
    /// back by those who may.
    void askForSentRequests() {
        // The rows need the groups' names, so the ids are gathered first and `GetGroups` is asked
        // for the rest. Inside a group `ids` stays empty, which clears the list and hides the
        // heading without a request.
        std::vector<std::int64_t> ids;
        if (!AllianceGroup::Current())
            for (const Ref<AllianceGroupRequest>& request : AllianceGroupRequest::GetByCandidateId())
                ids.push_back(request->group_id());
        if (ids.empty()) {
            removeChildren("sent_request_list");
            hide("sent_requests_heading");
            return;
        }
        AllianceGroupController::GetGroups(ids, this).next(guard([this](const Value& groups) {
            removeChildren("sent_request_list");
            const bool mayCancel = AclBase::HasPermission(Can::CANCEL_REQUEST);
            int shown = 0;
            // Reads the requests again instead of using `ids`, as some may have been taken back
            // while the reply was on its way. The reply is keyed by the group id as text, so group
            // 31 is found under `31`; a request whose group is not in it gets no row.
            for (const Ref<AllianceGroupRequest>& request : AllianceGroupRequest::GetByCandidateId()) {
                const Ref<AllianceGroup> group = groups[Key(std::to_string(request->group_id()))].as<AllianceGroup>();
                if (!group)
                    continue;
                ++shown;
                const Subtree row = append("sent_request_list",
                                           markup("<component src='row' id='sent_request_{}'/>", group->group_id()));
                row.setImage("icon", "alliance_group_icon.svg");
                row.setText("name", AllianceController::genDisplayName(group->name(), group->tag()));
                row.setLocalizedText("detail", "alliancegroup_request_waiting");
                // Without the right to cancel, the row still stands with its waiting text, only
                // without a button.
                if (!mayCancel)
                    continue;
                row.setMarkup("action", markup("<div class='button compact cancel'>{}</div>",
                                               localize("alliancegroup_cancel_request")));
                row.onClick("action", [this, id = group->group_id()](rml::Event&) {
                    AllianceGroupController::CancelRequest(id, this);
                });
            }
            // Rests on the rows drawn and not on the requests: if 3 requests are held but none of
            // their groups came back, `shown` is 0 and the heading hides.
            setVisible("sent_requests_heading", shown > 0);
        }));
    }

    /// Takes the invitation, then waits behind the loading screen until the group is the player's.
    void acceptInvite(std::int64_t groupId) {
        // The first request takes the invitation; the second looks the group up and makes it
        // current. `refresh` has to wait for the second, because it reads
        // `AllianceGroup::Current()` and would otherwise draw the half for players outside a
        // group.
        AllianceGroupController::AcceptInvite(groupId, this).next(guard([this, groupId](const Value&) {
            AllianceGroupController::LookupAndSetCurrent(groupId, this).next(guard([this] {
                Toasts::pushToast("alliancegroup_menu_title", localize("alliancegroup_joined_open"));
                refresh();
            }));
        }));
    }

    // This reply wraps its groups in `list`, while `Search` hands over the list itself, so the two
    // callers of `fillGroupList` unpack their answers differently.
    void askForJoinList() {
        AllianceGroupController::ListInSameProvince(0, this).next(guard([this](const Value& answer) {
            setVisible("join_empty", answer["list"_k].empty());
            fillGroupList("join_list", answer["list"_k]);
        }));
    }

    /// The groups whose name or tag holds the searched words.
    void search() {
        const std::string term(strings::trim(getValue("group_search_field")));
        if (term.empty())
            return;
        AllianceGroupController::Search(term, this).next(guard([this](const Value& found) {
            // Shown with an answer and not with the click, even when nothing was found, as the
            // empty note then has to be seen.
            show("search_section");
            setVisible("search_empty", found.empty());
            fillGroupList("search_list", found);
        }));
    }

    /// Groups that the player's alliance might join, each with its size, and a button to ask where it has room. An
    /// open group takes the alliance in at once.
    void fillGroupList(std::string_view list, const Value& groups) {
        // `list` names the element to fill, which lets the suggestions and the search results
        // share this code; only that element is cleared, so the other list stays.
        removeChildren(list);
        const bool mayAsk = AclBase::HasPermission(Can::REQUEST);
        for (const Value& entry : groups.items()) {
            const Ref<AllianceGroup> group = entry.as<AllianceGroup>();
            if (!group)
                continue;
            const Subtree row = append(list, markup("<component src='row' id='group_{}'/>", group->group_id()));
            const AllianceGroupStaticEmblem* emblem = AllianceGroupStaticEmblem::Get(group->emblemId());
            row.setImage("icon", emblem ? emblem->text("image"_k) : std::string("alliance_group_icon.svg"));
            row.setText("name", AllianceController::genDisplayName(group->name(), group->tag()));
            const bool open = group->openRecruitment();
            row.setLocalizedText(
                "detail", open ? "alliancegroup_open_row" : "alliancegroup_join_row",
                {{"count", static_cast<int>(group->members().size())}, {"max", AllianceGroup::MAX_MEMBERS}});
            // A full group, or a player without the right to ask, keeps the row but gets no
            // button. Were the maximum 10, a group of 9 would have the button and one of 10 would
            // not.
            if (!mayAsk || static_cast<int>(group->members().size()) >= AllianceGroup::MAX_MEMBERS)
                continue;
            row.setMarkup("action", markup("<div class='button compact'>{}</div>",
                                           localize(open ? "alliancegroup_join_open" : "alliancegroup_request")));
            row.onClick("action", [this, id = group->group_id()](rml::Event&) {
                // The same request serves open and closed groups. The toast follows the reply's
                // `joined` and not the `open` flag read when the row was drawn, since the group
                // may have changed its recruitment in between.
                AllianceGroupController::RequestToJoin(id, this).next(guard([](const Value& answer) {
                    Toasts::pushToast("alliancegroup_menu_title",
                                      localize(answer["joined"_k].truthy() ? "alliancegroup_joined_open"
                                                                           : "alliancegroup_request_sent"));
                }));
            });
        }
    }

    /// Founds the group once the server has said that its name and its tag are both free. Blanks at either end go, as
    /// they go when the group is renamed.
    void create() {
        const std::string name(strings::trim(getValue("group_name_field")));
        const std::string tag(strings::trim(getValue("group_tag_field")));
        if (name.empty() || tag.empty())
            return;
        // The checks run one after the other: the tag is asked about only once the name is free,
        // and `Create` is sent only once the tag is too. The trimmed strings are copied through
        // both callbacks, so what is created is what was checked, even if the fields are edited
        // meanwhile.
        checkName(name, guard([this, name, tag] {
                      checkTag(tag, guard([this, name, tag] {
                                   AllianceGroupController::Create(name, tag,
                                                                   AllianceGroupStaticEmblem::GetRandomStaticEmblemID(),
                                                                   LanguageMapping::GetAllianceCode(), this);
                               }));
                  }));
    }

    // The current name is sent empty, as the group does not exist yet. A fulfilled check shows the
    // free text and runs `whenFree`; a rejected one shows the taken text and drops the
    // continuation.
    void checkName(const std::string& name, std::function<void()> whenFree = nullptr) {
        // Hides the note, so that the verdict on an earlier name does not stay beside an emptied
        // field.
        if (name.empty())
            return hide("group_name_note");
        AllianceGroupController::CheckNameAvailability("", name, this)
            .next(
                guard([this, whenFree] { showAvailability("group_name_note", "alliancegroup_name", true, whenFree); }),
                guard([this] { showAvailability("group_name_note", "alliancegroup_name", false, nullptr); }));
    }

    // The same steps as `checkName` for the tag. In `create` this is the second check, so its
    // `whenFree` is what founds the group.
    void checkTag(const std::string& tag, std::function<void()> whenFree = nullptr) {
        if (tag.empty())
            return hide("group_tag_note");
        AllianceGroupController::CheckTagAvailability("", tag, this)
            .next(guard([this, whenFree] { showAvailability("group_tag_note", "alliancegroup_tag", true, whenFree); }),
                  guard([this] { showAvailability("group_tag_note", "alliancegroup_tag", false, nullptr); }));
    }

    /// Says under the field whether its value is free, by the texts `prefix`_free and `prefix`_taken; `whenFree` runs
    /// only when it is.
    void showAvailability(std::string_view note, std::string_view prefix, bool free,
                          const std::function<void()>& whenFree) {
        // The prefix and the outcome make the text key: `alliancegroup_tag` with `free` false
        // gives `alliancegroup_tag_taken`.
        setLocalizedText(note, fmt::format("{}_{}", prefix, free ? "free" : "taken"));
        // Both classes are set on each call, so a note that was `bad` loses that class when the
        // next value turns out free.
        setClass(note, "good", free);
        setClass(note, "bad", !free);
        setVisible(note, true);
        // `whenFree` is empty when the check came from leaving a field, and calling an empty
        // `std::function` would throw.
        if (free && whenFree)
            whenFree();
    }

    // Neither call handles its reply: the leave and disbanded notifications observed in `onLoad`
    // bring the page over to its other half.
    void leave() { AllianceGroupController::Leave(_groupId, this); }
    void disband() { AllianceGroupController::Disband(_groupId, this); }

    void sendMail() {
        const std::string subject = getValue("mail_subject");
        const std::string body = getValue("mail_body");
        // Subject and body are both required; with either one empty nothing is sent and the fields
        // keep their text.
        if (subject.empty() || body.empty())
            return;
        AllianceGroupController::EmailAll(_groupId, Value{{"subject", subject}, {"body", body}}, this)
            .next(guard([this](const Value&) {
                // Emptied only once the mail has gone through, so a failed one can be sent again
                // without retyping.
                setValue("mail_subject", "");
                setValue("mail_body", "");
                Toasts::pushToast("alliancegroup_menu_title", localize("alliancegroup_mail_sent"));
            }));
    }

    // The group that requests and row buttons act on. `refresh` sets it inside a group and leaves
    // it as it was outside one, unlike `_shownGroupId`.
    std::int64_t _groupId = 0;
    /// The group that the page shows; 0 for none.
    std::int64_t _shownGroupId = 0;
    /// The alliances that the last search for candidates found.
    Value _candidates;
    // The rows of `member_list` by alliance id, renewed by each lookup that finds the group.
    std::map<std::int64_t, Subtree> _memberRows;
    // This count and the next come from the latest block replies and outlive them, because the one
    // empty note needs their sum.
    std::size_t _blockedAlliances = 0;
    std::size_t _blockedEmpires = 0;
};

} // namespace

// Has to run before `kGroupPage` is opened, as that name leads to the page only once it is
// registered. The class sits in an unnamed namespace, so this function is the way to it from other
// files.
void RegisterGroupPages() {
    Documents::Register<AllianceGroupPage>(kGroupPage);
}

} // namespace veldrane::AllianceScreens
