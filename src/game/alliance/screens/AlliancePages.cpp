/*
 * Fills two pages, the home page of an alliance's members and the page of a player without an
 * alliance, and helps other pages show and open the alliance's gifts. A page's loading step first
 * ties clicks and notifications to its methods, then draws what the alliance record already holds
 * and asks the server for the lists that the record lacks. Replies and notifications lead back
 * into the same fill methods, each of which empties its list before building it again, so they can
 * run any number of times. The record, the badge counts and the gifts live in shared controllers;
 * the pages themselves keep little more than what is open or chosen. Joining and founding have no
 * direct way to the member page: a notification that the player now has an alliance makes the
 * switch.
 */
#include "game/alliance/screens/AllianceScreens.h"

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "framework/engine/LanguageMapping.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetSession.h"
#include "framework/net/RTE.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceEvents.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/alliance/EmpireAllianceGift.h"
#include "game/alliance/screens/AllianceHomeVariants.h"
#include "game/alliance/screens/AllianceManagementVariants.h"
#include "game/alliance/screens/AllianceWonders.h"
#include "game/alliance/war/AllianceBattleMark.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/app/Globals.h"
#include "game/city/City.h"
#include "game/hud/UINavMenu.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/Research.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane::AllianceScreens {

namespace {

// Each name serves twice: as the id of a panel and, after "tab_", as the id of its button. A new
// tab therefore needs both elements in the document, and a branch in showTab if its content has to
// be asked for.
constexpr std::string_view kTabs[] = {"overview", "members", "helps", "gifts", "wars"};
constexpr std::string_view kResearchCategory = "research_alliance_growth";
constexpr std::string_view kTerritoryCategory = "research_alliance_territory";

AllianceController& alliance() {
    return AllianceController::GetInstance();
}

// A rank without a row in the rank data is shown by its number, so that rank 9 without a row reads
// "9" and not as an empty text.
std::string rankName(int rank) {
    const AllianceRank* row = AllianceRank::Get(rank);
    return row ? localize(row->getName()) : std::to_string(rank);
}

/// The entries of a map of entries, the newest first.
std::vector<Value> newestFirst(const Value& entries) {
    std::vector<Value> list;
    for (const auto& [key, entry] : entries.fields())
        list.push_back(entry);
    // No times are compared: the order of the map's fields is simply turned round. The result is
    // newest first only as long as the map yields its oldest entry first.
    std::ranges::reverse(list);
    return list;
}

/// The home page of a member: the alliance, its members, the helps, the gifts and the wars.
class AlliancePage final : public DocumentController {
    // Handlers and observers are all in place before the last two calls show a tab and read the
    // record, so an answer to the requests those calls send finds its observer waiting.
    void onLoad() override {
        publish("getTabName", [] { return "ALLIANCE"; });
        publish("getTopTitle", [] { return localize("alliance_title"); });
        // The tab's name is captured as a view, which stays valid because it points into the
        // constant list and not into a temporary string.
        for (const std::string_view tab : kTabs)
            onClick(fmt::format("tab_{}", tab), [this, tab] { showTab(tab); });
        onClick("leave_button", [] { AllianceVariant::OnClickLeaveAllianceButtonVariant(); });
        onClick("store_button", [] { AllianceVariant::openAllianceStore(); });
        onClick("marks_button", [] { pushDocument(kBattleMarksPage); });
        onClick("group_button", [] { pushDocument(kGroupPage); });
        onClick("profile_button",
                [] { pushDocument(kPublicProfilePage, {{"alliance_id", alliance().getAllianceId()}}); });
        onClick("stats_button", [] { pushDocument(kStatisticsPage); });
        onClick("trade_button", [] { pushDocument(kTradeMembersPage, {{"context", "trade"}}); });
        onClick("edit_button", [] { pushDocument(kEditPage); });
        onClick("transfer_button", [] { pushDocument(kTransferPage); });
        // The alliance's research trees, where members donate toward the levels that the alliance shares.
        onClick("research_button", [] { openResearch(kResearchCategory); });
        onClick("territory_button", [] { openResearch(kTerritoryCategory); });
        observe(AllianceController::kAllianceBadgesNotification, [this] { refreshResearchBadges(); });
        listenTo<AllianceBattleMark>(guard([this] { refreshMarksBadge(); }));
        // Invitations, requests, gifts and wars of the group, as the group's badge counts them.
        _groupBadgeListeners = AllianceGroup::AddBadgeListener(guard([this] { refreshGroupBadge(); }));
        // The variant's onload is paired with its onunload through the close handler; whatever is
        // added to one side has to be matched on the other.
        _variant.onload(*this);
        onClose([this] { _variant.onunload(); });
        onClick("help_all", [this] { helpAll(); });
        // A change of the whole record redraws everything that comes from it. The narrower
        // notifications below redraw only their own part.
        observe(AllianceController::kAllianceUpdateNotification, [this] { refresh(); });
        observe(AllianceController::kAllianceWonderProtectionNotification, [this] { fillWonders(); });
        observe(AllianceController::kBadgeCountUpdateNotification, [this] {
            refreshHelps();
            refreshWarsBadge();
        });
        observe(g_kAllianceHelpRequestNotification, [this] { refreshHelps(); });
        // The list is asked for again only if it was asked for before. Until the members tab is
        // first shown, a change needs no request, since showing the tab will fetch the list as it
        // then stands.
        observe(AllianceController::kAllianceMemberUpdateNotification, [this](const Notification& note) {
            if (_membersAsked)
                askForMembers();
            // The record's member count is the server's; a member who came or went changes it.
            const Value event = note.userInfo["event"_k];
            if (event == AllianceMemberEvent::Join || event == AllianceMemberEvent::Leave ||
                event == AllianceMemberEvent::Kick)
                alliance().sync(false);
        });
        // Officers hear what became of the alliance's invitations.
        observe(AllianceController::kAllianceAdminUpdateNotification, [](const Notification& note) {
            // Events other than an accepted or a declined invitation leave the key empty, and an
            // empty key shows no toast.
            const Value event = note.userInfo["event"_k];
            const std::string_view key = event == AllianceAdminEvent::InviteAccepted ? "alliance_invite_accepted_toast"
                                         : event == AllianceAdminEvent::InviteDeclined
                                             ? "alliance_invite_declined_toast"
                                             : "";
            if (!key.empty())
                Toasts::pushToast("alliance_invite_toast_title",
                                  localize(key, {{"name", note.userInfo["member_name"_k].text()}}), "icon_banner.svg");
        });
        onClick("gifts_open_all", [] { EmpireAllianceGift::OpenAllGifts(); });
        for (const std::string_view name :
             {EmpireAllianceGift::Kind.openedNotification, EmpireAllianceGift::Kind.clearNotification,
              EmpireAllianceGift::Kind.openAllNotification})
            observe(name, [this] { fillGifts(); });
        // A second observer of the same notification: the loop above redraws the list, this one
        // shows what the gift held. The contents arrive as JSON text and are decoded first; if
        // there is no value, ShowGiftReceived does nothing.
        observe(EmpireAllianceGift::Kind.openedNotification,
                [](const Notification& note) { ShowGiftReceived(json::decode(note.userInfo["data"_k].view())); });
        own(RTE::addObserver(std::string(EmpireAllianceGift::Kind.readyEvent),
                             guard([this](const std::string&, const Value&) {
                                 // With another tab in front the event can be passed over, because
                                 // showTab asks for the gifts each time their tab is opened.
                                 if (_shown == "gifts")
                                     askForGifts();
                             })));
        for (const std::string_view name : {"AllianceWarListGet", "AllianceWarListUpdated", "AllianceWarUpdate"})
            observe(name, [this] {
                // The wars tab is filled on every showing, so war news that arrives while it is
                // hidden needs no drawing here.
                if (_shown == "wars")
                    FillWarsTab(*this);
            });
        // The caller may name the tab to start on, and without a text the overview is shown. The
        // name has to be one of kTabs, as showTab makes visible only the panel whose id equals it.
        showTab(param("tab").isText() ? param("tab").view() : "overview");
        refresh();
    }

    // Switches the buttons and panels, then fetches what the shown tab needs. The members are
    // fetched here only the first time and kept current by notifications afterwards, while helps,
    // gifts and wars are asked for at every showing.
    void showTab(std::string_view shown) {
        for (const std::string_view tab : kTabs) {
            setClass(fmt::format("tab_{}", tab), "selected", tab == shown);
            setVisible(tab, tab == shown);
        }
        if (shown == "members" && !_membersAsked)
            askForMembers();
        if (shown == "helps")
            alliance().syncHelps();
        // The gift and war observers compare against this field, so it is set before the requests
        // below go out. Set later, news arriving in between would be judged by the tab that was
        // open before.
        _shown = std::string(shown);
        if (shown == "gifts")
            askForGifts();
        if (shown == "wars") {
            // The tab is drawn at once from the wars already known, then the update is requested;
            // the war list observers set up in onLoad draw it again when news comes.
            FillWarsTab(*this);
            // The spinner goes on the panel: in the tab it would stretch the tab bar.
            AllianceWarController::GetInstance().updateWarList(find("wars"));
        }
    }

    // Draws everything on the page that comes from the record or the badge counts, and so serves
    // both the first showing and every later update. The member, gift and war lists are not part
    // of it, as they have their own requests.
    void refresh() {
        const Value& record = alliance().record();
        // An update can also reach the page when the player has no alliance any more. The texts
        // then stay as they were and are not overwritten with empty ones.
        if (!alliance().hasAlliance())
            return;
        setText("alliance_name", AllianceController::genDisplayName(record["name"_k].text(), record["tag"_k].text()));
        setLocalizedText("alliance_rank", "alliance_your_rank", {{"rank", rankName(alliance().getMemberRank())}});
        setImage("alliance_emblem", record["emblem"_k]["image"_k].text());
        setLocalizedText("alliance_leader", "alliance_leader", {{"name", record["owner_name"_k].text()}});
        setLocalizedText("alliance_size", "alliance_members_count",
                         {{"count", record["size"_k].integer()}, {"max", AllianceController::ALLIANCE_MAX_MEMBERS}});
        setLocalizedText("alliance_power", "alliance_power", {{"power", comma_format(record["power"_k].number())}});
        // A record that carries no gift level is shown as level 1.
        setLocalizedText("gift_level", "alliance_gift_level", {{"level", record["gift_level"_k].integer(1)}});
        const std::string description = record["description"_k].text();
        if (description.empty())
            setLocalizedText("alliance_description", "alliance_no_description");
        else
            setText("alliance_description", description);
        fillCapitals();
        fillWonders();
        showManagement();
        refreshMarksBadge();
        refreshWarsBadge();
        refreshGroupBadge();
        refreshResearchBadges();
        refreshHelps();
    }

    /// The pages of the ranks that may edit the alliance or hand it over.
    void showManagement() {
        setVisible("edit_button", AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_EDIT_NAME_TAG) ||
                                      AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_EDIT_DESCRIPTION));
        // The rank's permission alone is not enough: the record must also name the player as the
        // owner. A rank that is granted the permission without owning the alliance does not see
        // the button.
        setVisible("transfer_button",
                   AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_TRANSFER) &&
                       record()["owner_member_id"_k].integer64() == NetSession::GetCurrent().getUserId());
    }

    static const Value& record() { return alliance().record(); }

    static void openResearch(std::string_view category) {
        Research::LinkToResearchPage(HeroesSourceContext({Hero::current()}, City::current()), category);
    }

    /// The donations still open to the member, and the territory buildings that the alliance may still place.
    void refreshResearchBadges() {
        // Sets a badge's number and hides the badge at zero, so that no "0" is left standing
        // beside the button.
        const auto badge = [this](std::string_view id, double count) {
            setText(id, static_cast<int>(count));
            setVisible(id, count > 0);
        };
        badge("research_badge", AllianceResearchUtils::GetBadgeCount());
        badge("territory_badge", TerritoryBuildingUtils::GetBadgeCount());
    }

    /// The capitals that the alliance holds, by their ruins' names.
    void fillCapitals() {
        std::string names;
        // The separator is put before each name but the first: with two capitals named A and B the
        // text grows from "A" to "A, B". With no capital it stays empty, and the line is hidden
        // below.
        for (const OwnedCapital& capital : alliance().capitals_owned())
            names += (names.empty() ? "" : ", ") + localize(capital.ruin_name);
        setVisible("alliance_capitals", !names.empty());
        if (!names.empty())
            setLocalizedText("alliance_capitals", "alliance_capitals_held", {{"names", names}});
    }

    /// A banner for each wonder that the alliance holds: its name and kingdom, and how long its shield lasts. A tap
    /// on it shows the wonder on the map.
    void fillWonders() {
        // This runs at every refresh and at every change of a wonder's shield, so the old banners
        // go first; without that each run would add the same wonders again.
        removeChildren("alliance_wonders");
        const std::vector<OwnedWonder> owned = alliance().wonders_owned();
        setVisible("alliance_wonders", !owned.empty());
        const StaticClass* names = StaticData::FindClass("WonderNames");
        for (const OwnedWonder& wonder : owned) {
            const Ref<Province> province = Province::Get(wonder.province_id);
            // Either the name table or the province may be absent. The pointer is then null, and
            // the banner falls back to the unnamed text and the general wonder picture further
            // down.
            const StaticData* name = names && province ? names->Get(province->integer("wonder_name_id"_k)) : nullptr;
            // The time left on the shield, from the server's clock and not the device's. With an
            // end at 5000 and the server at 4400, 600 remain and the banner shows them as a timer.
            // A wonder without an end time counts as ending at 0, which gives a negative rest and
            // the open text. The text holds the time left at the moment of filling.
            const double shield = wonder.protection_end_time.value_or(0) - serverTime();
            const std::string text =
                shield > 0 ? localize("alliance_wonder_shielded", {{"time", NumberFormatter::formatTimer(shield)}})
                           : localize("alliance_wonder_open");
            // The ids inside the markup are the same for every banner. Each banner is therefore
            // filled through its own root, where a search of the whole page could meet another
            // wonder's elements.
            const Subtree banner = append(
                "alliance_wonders",
                markup("<div class='wonder-row'><div id='alliance_wonder_banner' class='wonder-banner'><img "
                       "id='alliance_wonder_banner_image' class='icon'/><div class='grow'><div "
                       "id='alliance_wonder_banner_title' class='bold'/><div id='alliance_wonder_banner_kingdom' "
                       "class='small'/><div id='alliance_wonder_banner_text' class='small muted'/></div></div></div>"));
            const int provinceId = wonder.province_id;
            // The handler holds the province weakly, so a banner does not keep it alive. If the
            // province is gone by the time of the tap, or was not found when the banner was made,
            // the tap does nothing.
            const auto lookOver = [province = Weak<Province>(province), provinceId] {
                const Ref<Province> shown = province.lock();
                if (!shown)
                    return;
                // The wonder's place is worked out at the tap from its chunk and tile, and the
                // position is passed on together with the province it belongs to.
                const auto [x, y] =
                    WorldUtils::getTileCoordsVisualXY(shown->wonder_chunk_id(), shown->wonder_tile_id());
                WorldUtils::moveToLocation(provinceId, x, y);
            };
            AllianceWonderBar::Configure(banner.root(), fmt::format("wonder_{}", provinceId),
                                         name ? localize(name->text("name"_k)) : localize("alliance_wonder_unnamed"),
                                         name ? name->text("icon_image"_k) : "province_wonder_icon.png", text, lookOver,
                                         Province::getProvinceName(provinceId).value_or(""));
        }
    }

    /// The alliance's rallies and the attacks on it, its group's among them, as the server counts them.
    void refreshWarsBadge() {
        // Rallies and attacks go into one number: two rallies and one attack show as 3.
        const AllianceWarController& wars = AllianceWarController::GetInstance();
        const double count = wars.getWarRallyCount() + wars.getWarDefenseCount();
        setText("wars_badge", count);
        setVisible("wars_badge", count > 0);
    }

    void refreshGroupBadge() {
        const double count = AllianceGroup::GetBadgeCounts().total;
        setText("group_badge", count);
        setVisible("group_badge", count > 0);
    }

    void refreshMarksBadge() {
        const int fresh = AllianceBattleMark::GetNewMarkCount();
        setText("marks_badge", fresh);
        setVisible("marks_badge", fresh > 0);
    }

    // The flag is set when the request is sent and not when the reply comes. Returning to the tab
    // in the meantime sends no second request, and from here on member notifications bring the
    // list up to date.
    void askForMembers() {
        _membersAsked = true;
        netRequest({.controller = "alliance",
                    .action = "get_members",
                    .callback = guard([this](const Value& reply) { fillMembers(reply["members"_k]); }),
                    ._noqueue = true});
    }

    // Builds the whole list anew from one reply. The old rows stay on screen until the reply is
    // there, since they are removed only here and not when the request is sent.
    void fillMembers(const Value& members) {
        hide("members_loading");
        std::vector<Value> list;
        for (const Value& member : members.items())
            list.push_back(member);
        // The higher rank comes first and power decides only within a rank: rank 4 with power 100
        // stands above rank 3 with power 900. Members equal in both keep the order of the reply,
        // so they do not change places between two fillings.
        stableSort(list, [](const Value& a, const Value& b) {
            return std::pair(a["rank"_k].integer(), a["power"_k].number()) >
                   std::pair(b["rank"_k].integer(), b["power"_k].number());
        });
        removeChildren("member_list");
        // A rank that may change others' ranks or send them out sees the managers' cells, the leader's with its
        // picture; any other sees the members as the public list shows them.
        const bool manages = AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_PROMOTE) ||
                             AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_DEMOTE) ||
                             AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_KICK);
        const std::int64_t self = NetSession::GetCurrent().getUserId();
        for (const Value& member : list) {
            const std::int64_t memberId = member["user_id"_k].integer64();
            const int rank = member["rank"_k].integer();
            const Markup cell = !manages ? AllianceMembersVariant::member_view_rml()
                                : rank >= AllianceRank::getMaxRank()
                                    ? AllianceMembersVariant::member_manage_leader_rml()
                                    : AllianceMembersVariant::member_manage_rml();
            // The cells share their inner ids, such as "player_name" and "status", from row to
            // row. Only the outer id carries the member's id, and all that follows goes through
            // this row.
            const Subtree row =
                append("member_list", markup("<div id='member_{}' class='member_row'>{}</div>", memberId, cell));
            // The empty id stands for the row itself. The shading depends on the order of these
            // calls, so it has to be applied once per row and in the order of the list.
            if (const Ref<rml::Element> shaded = row.find({}))
                AllianceMembersVariant::setDarkClasses(*shaded);
            row.setMarkup("playerprofile_icon",
                          ProfileImages::getImageRML(member["image_index"_k].integer(1),
                                                     member["adornment_index"_k].integer(), false, false));
            // There are five rank pictures to choose from, so the number is held between 1 and 5:
            // rank 0 takes the picture of rank 1, and rank 7 that of rank 5.
            row.setImage("rank_icon", fmt::format("alliance_crownrank{}_icon.png", std::clamp(rank, 1, 5)));
            row.setText("player_name", member["name"_k].text());
            row.setText("status", rankName(rank));
            row.setText("power", comma_format(member["power"_k].number()));
            row.setLocalizedText("kills", "alliance_profile_kills",
                                 {{"kills", comma_format(member["kills"_k].number())}});
            // The name is copied into the handler, because the list of members is local to this
            // method and is gone when the button is tapped.
            const auto write = [name = member["name"_k].text()] {
                MailCompose::GetInstance().openMessage({{"recipient", name}});
            };
            // In the public cell the mail button stands on the row itself, and the player's own
            // row goes without it. The loop moves on here because this cell takes none of the
            // management below.
            if (!manages) {
                if (memberId == self)
                    row.hide("email_button");
                else
                    row.onClick("email_button", write);
                continue;
            }
            // Players do not manage themselves, so their own row loses the button and gets no
            // actions.
            if (memberId == self)
                row.hide("manage_button");
            else
                addManagement(row, member, write);
        }
    }

    /// Behind the manage button of another member's row: writing to them and, for a member of a lower rank, what the
    /// player's own rank may do to them: promote them up to the rank below the player's, demote them down to the
    /// lowest, or send them out.
    void addManagement(const Subtree& row, const Value& member, const std::function<void()>& write) {
        // The comparisons below rest on a higher number being a higher rank. A member of the
        // player's own rank or above can only be written to, whatever permissions the player
        // holds.
        const int own = alliance().getMemberRank();
        const int rank = member["rank"_k].integer();
        const std::int64_t memberId = member["user_id"_k].integer64();
        const bool below = rank < own;
        // The new rank must still lie below the player's. Seen from rank 4, a member of rank 2 can
        // rise to 3, but one of rank 3 cannot, since 3 + 1 is not less than 4; that member can
        // still be demoted to 2.
        const bool promote = below && rank + 1 < own && AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_PROMOTE);
        const bool demote = below && rank > 1 && AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_DEMOTE);
        const bool kick = below && AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_KICK);
        // The open actions stay open when the list is filled anew, as it is whenever a member's rank changes.
        const Subtree actions = row.append({}, markup("<div id='manage_actions' class='hbox'/>"));
        // On a newly built list only the member remembered in _managed starts with open actions;
        // every other row starts closed.
        actions.setVisible({}, _managed == memberId);
        row.onClick("manage_button", [this, actions, memberId] {
            _managed = _managed == memberId ? 0 : memberId;
            actions.setVisible({}, _managed == memberId);
        });
        actions.append({}, markup("<div id='write' class='button compact'>mail_write_member</div>"));
        actions.onClick("write", write);
        // Sends the new rank itself and not a step up or down. After the reply the list is asked
        // for again, so the buttons are rebuilt from the rank the server then reports and not from
        // the one captured when the row was filled.
        const auto changeTo = [this, memberId](int to) {
            netRequest({.controller = "alliance",
                        .action = "change_rank",
                        .params = {{"member_id", memberId}, {"rank", to}},
                        .callback = guard([this](const Value&) { askForMembers(); })});
        };
        if (promote) {
            actions.append({}, markup("<div id='promote' class='button compact'>alliance_member_promote</div>"));
            actions.onClick("promote", [changeTo, rank] { changeTo(rank + 1); });
        }
        if (demote) {
            actions.append({}, markup("<div id='demote' class='button compact'>alliance_member_demote</div>"));
            actions.onClick("demote", [changeTo, rank] { changeTo(rank - 1); });
        }
        if (kick) {
            actions.append({}, markup("<div id='kick' class='button compact danger'>alliance_member_kick</div>"));
            // Nothing is sent from here. The popup gets the member's id and name, and this list
            // changes when the notification of the kick has it asked for again.
            actions.onClick("kick", [memberId, name = member["name"_k].text()] {
                Popup::LoadModal(kKickPopup, {{"member_id", memberId}, {"name", name}});
            });
        }
    }

    // Redraws both lists of helps from the record: the requests of others, which can be helped,
    // and the player's own, which are only watched. It also decides anew whether the button for
    // helping all can be used, which is what ends the lock set by helpAll.
    void refreshHelps() {
        const Value& record = alliance().record();
        const std::vector<Value> others = newestFirst(record["help_requests"_k]);
        const std::vector<Value> own = newestFirst(record["user_helps"_k]);
        // The badge takes its number from the controller's counts and not from the length of a
        // list, so it works the same on whichever tab is open.
        const double count = alliance().getBadgeCounts().help_count;
        setText("helps_badge", count);
        setVisible("helps_badge", count > 0);
        setVisible("helps_empty", others.empty());
        setEnabled("help_all", !others.empty());
        fillHelps("help_list", others, false);
        setVisible("own_heading", !own.empty());
        fillHelps("own_list", own, true);
    }

    // The two lists share this method and their row layout; the flag only picks which of the two
    // sparkle effects fillHelpBar starts.
    void fillHelps(std::string_view list, const std::vector<Value>& helps, bool own) {
        removeChildren(list);
        for (const Value& help : helps) {
            const Subtree row = append(list, markup("<component src='row' id='help_{}'/>", help["help_id"_k].text()));
            row.setImage("icon", "alliance_help_icon.svg");
            row.setText("name", help["help_name"_k].text());
            const Value description = help["description"_k];
            row.setLocalizedText("detail", "alliance_helps_progress",
                                 {{"count", help["help_count"_k].integer()}, {"max", help["help_max"_k].integer()}});
            // The plain name set above is the fallback. Where the help carries a text key, the
            // localised description replaces it, with its placeholders filled from the dictionary
            // that came along.
            if (description["key"_k].isText())
                row.setLocalizedText("name", description["key"_k], description["dict"_k]);
            fillHelpBar(row, help, own);
        }
    }

    /// How far the help has come, sparkling once any member has helped.
    static void fillHelpBar(const Subtree& row, const Value& help, bool own) {
        const double count = help["help_count"_k].number();
        const double most = help["help_max"_k].number();
        const Subtree bar = row.append("detail", markup("<div id='help_bar' class='bar help-bar'>"
                                                        "<div id='help_fill' class='bar-fill'/>"
                                                        "<div id='progress_particle1' class='bar-particles'/>"
                                                        "<div id='progress_particle2' class='bar-particles'/></div>"));
        // The width is a whole percentage, rounded down: 3 helps of 8 give 37.5 and so 37%. A help
        // without a maximum stays at 0%, which also avoids a division by zero.
        bar.setProperty("help_fill", "width", fmt::format("{}%", most > 0 ? static_cast<int>(count * 100 / most) : 0));
        if (count <= 0)
            return;
        if (own)
            AllianceHelpsVariant::showProgressbarParticle(row.find("help_bar"));
        else
            AllianceHelpsTableviewcellVariant::showProgressbarParticle(row.find("help_bar"));
    }

    // The button is locked before the request goes out, so a second tap cannot send it twice. On
    // success the helps are synced with the server; on an error refreshHelps unlocks the button
    // again if there are still requests to help.
    void helpAll() {
        setEnabled("help_all", false);
        netRequest({.controller = "alliance",
                    .action = "help_all",
                    .params = {{"alliance_id", alliance().getAllianceId()}},
                    .callback = guard([](const Value&) { alliance().syncHelps(); }),
                    ._onError = guard([this](const NetError&) { refreshHelps(); })});
    }

    void askForGifts() {
        AskForAllianceGifts(*this, [this] { fillGifts(); });
    }

    // The badge shows the number of rows just built, so it cannot differ from the list beneath it.
    void fillGifts() {
        const std::size_t count = FillAllianceGifts(*this);
        setText("gifts_badge", static_cast<double>(count));
        setVisible("gifts_badge", count > 0);
    }

    // Set with the first request and not cleared while the page lives. It keeps the members tab
    // from asking twice and lets member notifications through.
    bool _membersAsked = false;
    Connections _groupBadgeListeners;
    /// The member whose management actions are open; 0 for none.
    std::int64_t _managed = 0;
    // The tab in front, kept as an own string because the view given to showTab need not outlive
    // the call.
    std::string _shown;
    AllianceVariant _variant;
};

/// For a player without an alliance: join one by its tag or from the list, or found one.
class NoAlliancePage final : public DocumentController {
    // The join list and the invitations are asked for separately, so either can be refreshed
    // without the other. The founding section needs no reply and is built at once.
    void onLoad() override {
        publish("getTabName", [] { return "ALLIANCE"; });
        publish("getTopTitle", [] { return localize("alliance_noalliance_title"); });
        onClick("join_button", [this] { join(getValue("join_tag")); });
        fillCreateSection();
        for (const std::string_view joined :
             {AllianceController::kAllianceJoinedNotification, AllianceController::kAllianceCreatedNotification,
              AllianceController::kAllianceSyncNotification})
            observe(joined, [] {
                // The sync notification can also come while the player still has no alliance,
                // hence the check. Because every way in ends here, the requests that accept an
                // invitation or found an alliance need no callback of their own.
                if (AllianceController::GetInstance().hasAlliance())
                    pushRootDocument(kAlliancePage);
            });
        refreshJoinList();
        // The count of invitations held rides on the alliance badge: when it changes, the list is asked for again.
        observe("alliance_badges", [this] {
            // The notification covers all alliance badges. Comparing the count with the one last
            // asked for keeps changes of the other badges from fetching the invitations again.
            const double held = AllianceController::GetInstance().getBadgeCounts().empire_invite;
            if (held != _invitesShown)
                requestInvites();
        });
        requestInvites();
    }

    void refreshJoinList() {
        netRequest({.controller = "alliance",
                    .action = "get_join_list",
                    .callback = guard([this](const Value& reply) { fillJoinList(reply["alliances"_k]); }),
                    ._noqueue = true});
    }

    void requestInvites() {
        // The count is noted at sending. Further badge notifications with the same count then
        // start no second request while the first is under way, but a new count does.
        _invitesShown = AllianceController::GetInstance().getBadgeCounts().empire_invite;
        netRequest({.controller = "alliance",
                    .action = "get_invites",
                    .callback = guard([this](const Value& reply) { fillInvites(reply["invites"_k]); }),
                    ._noqueue = true});
    }

    /// The alliances that have invited the player, each to be taken up or turned down.
    void fillInvites(const Value& invites) {
        removeChildren("invite_list");
        setVisible("invites_block", invites.size() > 0);
        for (const Value& entry : invites.items()) {
            const std::int64_t id = entry["alliance_id"_k].integer64();
            const Subtree row = append("invite_list", markup("<component src='row' id='invite_{}'/>", id));
            row.setImage("icon", "icon_banner.svg");
            row.setText("name", AllianceController::genDisplayName(entry["name"_k].text(), entry["tag"_k].text()));
            row.setLocalizedText("detail", "alliance_invite_row",
                                 {{"name", entry["from_name"_k].text()}, {"count", entry["size"_k].integer()}});
            row.setMarkup("action", markup("<div id='decline' class='button compact quiet'>{}</div><div id='accept' "
                                           "class='button compact primary'>{}</div>",
                                           localize("alliance_invite_decline"), localize("alliance_invite_accept")));
            row.onClick("accept", [this, id] {
                // Only the request is sent: once the player is in the alliance, the observers in
                // onLoad replace this page. Declining leaves the player here, which is why that
                // branch asks for the list again.
                netWaitRequest({.controller = "alliance", .action = "accept_invite", .params = {{"alliance_id", id}}});
            });
            row.onClick("decline", [this, id] {
                netWaitRequest({.controller = "alliance",
                                .action = "decline_invite",
                                .params = {{"alliance_id", id}},
                                .callback = guard([this](const Value&) { requestInvites(); })});
            });
        }
    }

    void fillJoinList(const Value& alliances) {
        removeChildren("join_list");
        for (const Value& entry : alliances.items()) {
            const std::string tag = entry["tag"_k].text();
            const Subtree row = append(
                "join_list", markup("<component src='row' id='alliance_{}'/>", entry["alliance_id"_k].integer()));
            row.setImage("icon", "icon_banner.svg");
            row.setText("name", AllianceController::genDisplayName(entry["name"_k].text(), tag));
            const int size = entry["size"_k].integer();
            // One member takes a text key of its own, so that the singular can be worded properly;
            // 0, 2 and more share the other key.
            row.setLocalizedText("detail", size == 1 ? "alliance_join_list_row_one" : "alliance_join_list_row",
                                 {{"count", size}});
            // An alliance that the player has applied to says so in place of its join button.
            const bool applied = entry[Key(AllianceManageInvitesNoallianceVariant::appliedProperty)].truthy();
            row.setMarkup("action", markup("<div id='profile' class='button compact quiet'>{}</div><div id='join' "
                                           "class='button compact{}'>{}</div>",
                                           localize("alliance_profile_button"), applied ? " disabled" : "",
                                           localize(applied ? "alliance_join_applied" : "alliance_join_button")));
            // An alliance already applied to has the disabled look from the markup above and, to
            // match it, no handler, so tapping it sends nothing.
            if (!applied)
                row.onClick("join", [this, tag] { join(tag); });
            row.onClick("profile", [id = entry["alliance_id"_k].integer64()] {
                pushDocument(kPublicProfilePage, {{"alliance_id", id}, {"context", "join"}});
            });
        }
    }

    // Serves both the typed tag and the buttons of the join list. An empty field sends nothing.
    void join(const std::string& tag) {
        if (tag.empty())
            return;
        // A closed alliance only takes the application: the page says it was sent, and marks the alliance.
        netWaitRequest({.controller = "alliance",
                        .action = "join_or_apply_alliance_by_tag",
                        .params = {{"tag", tag}},
                        .callback = guard([this](const Value& reply) {
                            // The popup is for an application only: the reply must be a table with
                            // "applied" at 1 and the alliance's name, which the text needs. After
                            // a direct entry this returns, and the joined notification changes the
                            // page.
                            if (!reply.isTable() || reply["applied"_k].number() != 1 || !reply["name"_k].isPresent())
                                return;
                            Popup::LoadModal("alliance_btnone_popup.rml",
                                             {{"title", localize("popup_title_success")},
                                              {"content", localize("alliancemanageinvites_sent_description",
                                                                   {{"name", reply["name"_k]}})}});
                            // The new list carries the mark of the application, so the entry's
                            // button turns into the applied text without any change made by hand
                            // here.
                            refreshJoinList();
                        })});
    }

    /// The founding section, with the first built-in emblem and the player's language chosen.
    void fillCreateSection() {
        using namespace AllianceManageInvitesNoallianceVariant;
        // Has to come before the markup is built, because languageKey() reads this field;
        // otherwise the section would ask for the name of an empty language code.
        _language = LanguageMapping::GetAllianceCode();
        setMarkup("create_section", formatAllianceCreateRML({.outer_div_class = "create_block",
                                                             .inner_div_class = "bold",
                                                             .emblem = emblemImage(),
                                                             .language = languageKey(),
                                                             .selected_lang_class = "selected_lang",
                                                             .cost = AllianceController::getCreationCost()}));
        publish("allianceNameTextChanged",
                [this] { textChanged("name_field", "name_char_limit", "name_tip", kNameCharLimit); });
        publish("allianceTagTextChanged",
                [this] { textChanged("tag_field", "tag_char_limit", "tag_tip", kTagCharLimit); });
        publish("filterNonASCIIText", [this] {
            for (const std::string_view id : {"name_field", "tag_field"}) {
                const std::string text = getValue(id);
                std::string ascii;
                // Keeps the codes 32 to 126, the printable ASCII characters. It works byte by
                // byte, yet leaves no broken character behind, since every byte of a longer UTF-8
                // character lies outside that range: "Zoë" becomes "Zo".
                std::ranges::copy_if(text, std::back_inserter(ascii), [](char c) { return c >= 32 && c < 127; });
                // The field is written only if something was dropped, so ordinary typing leaves it
                // untouched.
                if (ascii != text)
                    setValue(id, ascii);
            }
        });
        publish("clickChooseLanguage", [this] {
            const auto at = std::ranges::find(kLanguages, _language);
            // Steps to the next language and from the last back to the first: en, de, fr, es, en.
            // A player's language that is not in the list also leads to the first at the next
            // click.
            _language = at == std::end(kLanguages) || at + 1 == std::end(kLanguages) ? kLanguages[0] : *(at + 1);
            setText("selected_lang", localize(languageKey()));
        });
        onClick("browse_btn", [this] {
            const StaticClass* emblems = StaticData::FindClass("AllianceStaticEmblem");
            const int count = emblems ? static_cast<int>(emblems->GetAll().size()) : 0;
            // Runs through the ids from 1 to the count and starts over: with four emblems, 3 % 4 +
            // 1 gives 4 and 4 % 4 + 1 gives 1. This relies on the ids being numbered from 1
            // without gaps. With no emblems the id stays 1, and the check keeps the remainder from
            // dividing by zero.
            _emblem = count > 0 ? _emblem % count + 1 : 1;
            setImage("symbol_image", emblemImage());
        });
        onClick("create_btn", [this] { create(); });
    }

    // An emblem id without data gives an empty picture name and no error.
    std::string emblemImage() const {
        const StaticClass* emblems = StaticData::FindClass("AllianceStaticEmblem");
        const StaticData* emblem = emblems ? emblems->Get(_emblem) : nullptr;
        return emblem ? emblem->text("image"_k) : std::string();
    }

    std::string languageKey() const { return "alliance_language_" + _language; }

    // One handler for both fields; the caller passes the ids of the counter and hint that belong
    // to the field, and its limit.
    void textChanged(std::string_view field, std::string_view counter, std::string_view hint, int limit) {
        using namespace AllianceManageInvitesNoallianceVariant;
        const std::string text = getValue(field);
        // The length is counted in bytes, which equals the number of characters once only ASCII is
        // left. "Raven" with a limit of 20 passes 5 and 20, which leaves 15.
        setText(counter, buildCharCounter(static_cast<int>(text.size()), limit));
        // The hint stands in the field until something is typed over it.
        setVisible(hint, text.empty());
        // Both fields are read whichever of them changed, so the button opens only when name and
        // tag are both filled and closes again as soon as one is emptied.
        setEnabled("create_btn", !getValue("name_field").empty() && !getValue("tag_field").empty());
    }

    // The fields are read and tested again at the click, so an empty name or tag sends nothing
    // whatever state the button is in.
    void create() {
        const std::string name = getValue("name_field");
        const std::string tag = getValue("tag_field");
        if (name.empty() || tag.empty())
            return;
        netWaitRequest({.controller = "alliance",
                        .action = "create_alliance",
                        .params = {{"name", name}, {"tag", tag}, {"emblem_id", _emblem}, {"language", _language}}});
    }

    // The order here is the order in which the button steps through the languages. Each code is
    // also the end of a text key, so a new language needs its "alliance_language_" text as well.
    static constexpr std::string_view kLanguages[] = {"en", "de", "fr", "es"};
    int _emblem = 1;
    std::string _language;
    // Starts at a value that no count of invitations takes, and from the first request on holds
    // the count at which the list was last asked for.
    double _invitesShown = -1;
};

} // namespace

// Decided anew at each call, so the name should be fetched when the page is opened and not kept,
// as the player may join or leave in between.
std::string_view AlliancePageName() {
    return AllianceController::GetInstance().hasAlliance() ? kAlliancePage : kNoAlliancePage;
}

void OpenAlliancePage() {
    AllianceUtils::OpenAlliancePage([] { UINavMenu::GetInstance().loadAllianceUI(); });
}

// The caller supplies what opening and clearing do, so other pages can use the same row with calls
// of their own. The row must already offer the icon, name, detail and action elements.
void FillGiftRow(const Subtree& row, const EmpireGift& gift, GiftCall open, GiftCall clear) {
    row.setImage("icon", "alliance_gift_icon.svg");
    row.setLocalizedText("name", "alliance_gift_tier", {{"tier", gift.getTier().integer()}});
    row.setLocalizedText("detail", "alliance_gift_points", {{"points", gift.getGiftPoints().integer()}});
    row.setMarkup("action", markup("<div id='open' class='button compact'>{}</div>"
                                   "<div id='clear' class='button compact quiet'>{}</div>",
                                   localize("alliance_gift_open"), localize("alliance_gift_clear")));
    // Bound after setMarkup, because that call creates the two buttons. The handlers copy the
    // group's and the gift's ids and hold no reference to the gift, which may be gone before the
    // tap.
    row.onClick("open",
                [open, groupId = gift.getGroupId(), giftId = gift.getAwardedGiftId()] { open(groupId, giftId); });
    row.onClick("clear",
                [clear, groupId = gift.getGroupId(), giftId = gift.getAwardedGiftId()] { clear(groupId, giftId); });
}

// Works on whatever page is passed in, provided it has the list, the empty text and the button for
// opening all. The number of rows is returned so the caller can set its badge.
std::size_t FillAllianceGifts(const Subtree& page) {
    // Gifts that are no longer active are dropped first, so they appear neither in the rows nor in
    // the count.
    EmpireAllianceGift::ClearNonActiveGifts();
    std::vector<Ref<EmpireGift>> gifts;
    for (const auto& [key, gift] : EmpireAllianceGift::GetAllNonInactive())
        gifts.push_back(gift);
    std::ranges::reverse(gifts);
    page.setVisible("gifts_empty", gifts.empty());
    page.setEnabled("gifts_open_all", !gifts.empty());
    page.removeChildren("gift_list");
    for (const Ref<EmpireGift>& gift : gifts) {
        // Group id and gift id together name a gift, in the row's id as in the calls that open or
        // clear it.
        const Subtree row =
            page.append("gift_list", markup("<component src='row' id='gift_{}_{}'/>", gift->getGroupId().text(),
                                            gift->getAwardedGiftId().text()));
        FillGiftRow(
            row, *gift,
            [](const Value& groupId, const Value& giftId) { EmpireAllianceGift::OpenGift(groupId, giftId, 0); },
            [](const Value& groupId, const Value& giftId) { EmpireAllianceGift::ClearGift(groupId, giftId, 0); });
    }
    return gifts.size();
}

void AskForAllianceGifts(DocumentController& page, std::function<void()> received) {
    page.netRequest({.controller = "gift",
                     .action = "get_alliance_gifts",
                     .callback = page.guard([received = std::move(received)](const Value& reply) {
                         // The gifts are stored before the caller is told, because its callback
                         // reads them from the shared store and not from the reply. The other way
                         // round it would draw the previous list.
                         EmpireAllianceGift::LoadRawGifts(reply["gifts"_k]);
                         received();
                     }),
                     ._noqueue = true});
}

// Shows the contents of an opened gift. A missing answer, or one whose result is not 1, shows
// nothing.
void ShowGiftReceived(const std::optional<Value>& answer) {
    if (!answer || (*answer)["result"_k].number() != 1)
        return;
    Value rewards = Value::map();
    // Copies the contents into a plain map from item id to amount, turning each amount into a
    // number. An answer of 5 for one item and 2 for another gives two rewards; a gift with no
    // contents opens no popup.
    for (const auto& [uid, amount] : (*answer)["gift"_k]["gift_contents"_k].fields())
        rewards.set(Key(uid), amount.number());
    if (!rewards.empty())
        Popup::LoadModal("random_chest_popup.rml", {{"resp", {{"rewards", rewards}}}, {"skip_shuffle", true}});
}

// Ties the page names to their classes. These are the same names that AlliancePageName returns and
// the pages push, so this has to run before any of them is opened.
void RegisterPages() {
    Documents::Register<AlliancePage>(kAlliancePage);
    Documents::Register<NoAlliancePage>(kNoAlliancePage);
    RegisterGiftsPage();
}

} // namespace veldrane::AllianceScreens
