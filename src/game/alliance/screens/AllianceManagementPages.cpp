/*
 * Builds the alliance's secondary pages: an alliance's public profile, its statistics, the rename
 * and description forms, the hand-over of leadership and a popup for players without an alliance.
 * A page wires its buttons and published functions in onLoad, then fills its elements either from
 * the player's own alliance record or from a server reply. Replies that bring rows first empty the
 * list they fill, so a second reply replaces the rows. Much of the markup comes from the
 * AllianceManagementVariants builders, whose element ids and handler names have to match those
 * used here. Registration at the end ties the classes to the names under which they open.
 */
#include "game/alliance/screens/AllianceScreens.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetSession.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/groups/AllianceGroupController.h"
#include "game/alliance/screens/AllianceHomeVariants.h"
#include "game/alliance/screens/AllianceManagementVariants.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/mail/compose/MailCompose.h"
#include "platform/rml/Element.h"

#include <fmt/core.h>

namespace veldrane::AllianceScreens {

namespace {

AllianceController& alliance() {
    return AllianceController::GetInstance();
}

// A rank without a row in the rank table is shown as its bare number, so an unknown rank 7 reads
// "7" instead of leaving the text blank.
std::string rankName(int rank) {
    const AllianceRank* row = AllianceRank::Get(rank);
    return row ? localize(row->getName()) : std::to_string(rank);
}

// The clamp keeps the file name within the five crown icons: rank 0 gives
// alliance_crownrank1_icon.png and rank 9 gives alliance_crownrank5_icon.png.
std::string rankIcon(int rank) {
    return fmt::format("alliance_crownrank{}_icon.png", std::clamp(rank, 1, 5));
}

/// What anyone may see of an alliance: its leader, size, strength and description, and its members. A player without
/// an alliance may join it from here.
class PublicProfilePage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("alliance_profile_title"); });
        // The page accepts the alliance under either parameter name; alliance_id wins when both
        // are present.
        const Value id = param("alliance_id").isPresent() ? param("alliance_id") : param("profile_alliance_id");
        NetRequest request{.controller = "alliance",
                           .action = "get_alliance_profile",
                           .callback = guard([this](const Value& reply) { fill(reply); }),
                           ._noqueue = true};
        // Without a positive id the request carries no alliance_id at all, and the page shows
        // whichever alliance the reply holds.
        if (id.number() > 0)
            request.params.set("alliance_id"_k, id.integer64());
        netRequest(std::move(request));
        // The tag is empty until the profile arrives, so an earlier click sends nothing.
        // Membership is checked again at the click because the player may have joined an alliance
        // since the button was drawn.
        onClick("profile_join", [this] {
            if (!_tag.empty() && !alliance().hasAlliance())
                netWaitRequest(
                    {.controller = "alliance", .action = "join_or_apply_alliance_by_tag", .params = {{"tag", _tag}}});
        });
        // The join request has no callback of its own. This notification is what hides the button,
        // whatever led to the joining.
        observe(AllianceController::kAllianceJoinedNotification, [this] { setVisible("profile_join", false); });
    }

    void fill(const Value& reply) {
        const Value& shown = reply["alliance"_k];
        // The tag is stored first because the display name, the join button's visibility and the
        // join request all read it.
        _tag = shown["tag"_k].text();
        hide("profile_loading");
        setText("profile_name", AllianceController::genDisplayName(shown["name"_k].text(), _tag));
        setImage("profile_emblem", shown["emblem"_k]["image"_k].text());
        setLocalizedText("profile_language", "alliance_profile_language",
                         {{"language", localize("alliance_language_" + shown["language"_k].text())}});
        setLocalizedText("profile_leader", "alliance_leader", {{"name", shown["owner_name"_k].text()}});
        // The count picks between two texts: 1 takes the singular row, while 0 or 25 takes the
        // general one.
        const int size = shown["member_count"_k].integer();
        setLocalizedText("profile_size", size == 1 ? "alliance_join_list_row_one" : "alliance_join_list_row",
                         {{"count", size}});
        setLocalizedText("profile_power", "alliance_power", {{"power", comma_format(shown["power"_k].number())}});
        const std::string description = shown["description"_k].text();
        if (description.empty())
            setLocalizedText("profile_description", "alliance_no_description");
        else
            setText("profile_description", description);
        // These are the same two conditions that the click handler checks; change them together,
        // or the button will show and do nothing.
        setVisible("profile_join", !alliance().hasAlliance() && !_tag.empty());
        fillGroup(shown);
        fillMembers(reply["members"_k]);
    }

    /// The group that the alliance belongs to, with its motto, from the group's own record.
    void fillGroup(const Value& shown) {
        if (!shown["in_group"_k].truthy())
            return setLocalizedText("profile_group", "alliance_profile_no_group");
        // The group is looked up separately, so the members below are drawn without waiting for
        // it.
        AllianceGroupController::LookupByAlliance(shown["alliance_id"_k].integer64(), this)
            .next(guard([this](const Value& found) {
                // When the lookup brings no group, both group texts stay as they were.
                const Ref<AllianceGroup> group = found.as<AllianceGroup>();
                if (!group)
                    return;
                setLocalizedText("profile_group", "alliance_profile_group",
                                 {{"name", AllianceController::genDisplayName(group->name(), group->tag())}});
                setText("profile_group_motto", group->motto());
            }));
    }

    void fillMembers(const Value& members) {
        // The members are copied into a vector because sorting needs a sequence that can be
        // reordered, and the reply is const.
        std::vector<Value> list;
        for (const Value& member : members.items())
            list.push_back(member);
        // Comparing pairs with > puts the highest rank first and, within a rank, the greatest
        // power. Rank 4 with power 10 comes before rank 3 with power 900. Members equal in both
        // keep the order of the reply.
        stableSort(list, [](const Value& a, const Value& b) {
            return std::pair(a["rank"_k].integer(), a["power"_k].number()) >
                   std::pair(b["rank"_k].integer(), b["power"_k].number());
        });
        removeChildren("profile_members");
        const std::int64_t self = NetSession::GetCurrent().getUserId();
        for (const Value& member : list) {
            const std::int64_t memberId = member["user_id"_k].integer64();
            // Texts and images are set through the returned cell rather than the page, because
            // every row repeats ids such as player_name and power. Only the outer member_ id
            // differs from row to row.
            const Subtree cell = append("profile_members", markup("<div id='member_{}' class='row'>{}</div>", memberId,
                                                                  AllianceMembersVariant::member_view_rml()));
            // Each call flips a toggle shared by all shaded lists, so it has to run exactly once
            // per row for the shades to alternate.
            if (const Ref<rml::Element> shaded = cell.find({}))
                AllianceMembersVariant::setDarkClasses(*shaded);
            // Picture 1 is the fallback for a member without an image index.
            cell.setMarkup("playerprofile_icon",
                           ProfileImages::getImageRML(member["image_index"_k].integer(1),
                                                      member["adornment_index"_k].integer(), false, false));
            const int rank = member["rank"_k].integer();
            cell.setImage("rank_icon", rankIcon(rank));
            cell.setText("player_name", member["name"_k].text());
            cell.setText("status", rankName(rank));
            cell.setText("power", comma_format(member["power"_k].number()));
            cell.setLocalizedText("kills", "alliance_profile_kills",
                                  {{"kills", comma_format(member["kills"_k].number())}});
            // The player's own row loses its mail button.
            if (memberId == self)
                cell.hide("email_button");
            else
                cell.onClick("email_button", [name = member["name"_k].text()] {
                    // The handler owns a copy of the name, since the list that member refers to is
                    // gone by the time anyone clicks.
                    MailCompose::GetInstance().openMessage({{"recipient", name}});
                });
        }
    }

    // Tag of the alliance on show. While it is empty, joining is neither offered nor sent.
    std::string _tag;
};

/// The statistics that the alliance's members have gathered together.
class StatisticsPage final : public DocumentController {
    /// Each statistic by the id under which the server counts it; its text key is the same.
    static constexpr std::string_view kStatistics[] = {
        "alliance_stats_power",
        "alliance_stats_member_count",
        "alliance_stats_battles_won",
        "alliance_stats_battles_lost",
        "alliance_stats_attacks_won",
        "alliance_stats_defenses_won",
        "alliance_stats_enemy_troops_killed",
        "alliance_stats_troops_lost",
        "alliance_stats_traps_killed",
        "alliance_stats_players_scouted",
        "alliance_stats_cities_destroyed",
        "alliance_stats_monsters_killed",
        "alliance_stats_research_donation_count",
        "alliance_stats_research_donation_amounts_total",
        "alliance_stats_territory_donation_count",
        "alliance_stats_territory_donation_amounts_total",
    };

    // The heading is drawn at once from the player's own alliance record; only the figures wait
    // for the server.
    void onLoad() override {
        publish("getTopTitle", [] { return localize("alliance_stats_title"); });
        setText("stats_alliance",
                AllianceController::genDisplayName(alliance().record()["name"_k].text(), alliance().getTag()));
        netRequest({.controller = "alliance",
                    .action = "get_alliance_stats",
                    .callback = guard([this](const Value& reply) { fill(reply["stats"_k]); }),
                    ._noqueue = true});
    }

    void fill(const Value& stats) {
        hide("stats_loading");
        removeChildren("stats_list");
        // The table above sets the order of the rows, whatever order the reply has, and a
        // statistic that is not in the table is not shown.
        for (const std::string_view id : kStatistics) {
            if (!AllianceStatsHelper::shouldShow(id))
                continue;
            // The id serves as the row's id suffix, the label's text key and the id of the figure.
            // For alliance_stats_power the row is row_alliance_stats_power and the figure inside
            // it alliance_stats_power; the prefix keeps the two apart.
            append("stats_list", markup("<div id='row_{}' class='strip stat-row'><div class='grow'>{}</div><div "
                                        "id='{}' class='bold'>{}</div></div>",
                                        id, id, id, comma_format(stats[Key(id)].number())));
        }
    }
};

/// Where the alliance gets a new name and tag, for a rename item, and a new description, each for the ranks that may.
class EditPage final : public DocumentController {
    static constexpr std::string_view kRenameItem = "pi_rename_alliance";
    // This limit and those below are compared with std::string::size(), so they count bytes, not
    // letters.
    static constexpr int kNameLimit = 20;
    static constexpr int kTagLimit = 4;
    // Together with kTagLimit this allows tags of 3 or 4 bytes.
    static constexpr int kShortestTag = 3;
    static constexpr std::size_t kDescriptionLimit = 300;

    void onLoad() override {
        publish("getTopTitle", [] { return localize("allianceedit_title"); });
        // Permissions are read once, as the page loads. A player with neither permission sees only
        // the notice that there is nothing to edit.
        const bool renames = AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_EDIT_NAME_TAG);
        const bool describes = AllianceRank::hasPermission(AllianceRank::ALLIANCERANK_EDIT_DESCRIPTION);
        setVisible("rename_section", renames);
        setVisible("description_section", describes);
        setVisible("edit_nothing", !renames && !describes);
        // The name and tag inputs built by formatAllianceDetailsRML call updateNameText and
        // updateTagText by name on each change, so the published names must stay equal to those in
        // that markup.
        publish("updateNameText", [this](const std::string& text) {
            _name = text;
            // The counter measures the text as typed, while renameIsReady measures it trimmed.
            // "Foo" with a space on either side leaves 15 of 20 here but is judged as three
            // characters.
            setText("name_counter",
                    AllianceEditAllianceVariant::buildCharCounter(static_cast<int>(text.size()), kNameLimit));
            refreshRename();
        });
        publish("updateTagText", [this](const std::string& text) {
            _tag = text;
            setText("tag_counter",
                    AllianceEditAllianceVariant::buildCharCounter(static_cast<int>(text.size()), kTagLimit));
            refreshRename();
        });
        onClick("rename_button", [this] { rename(); });
        onClick("description_button", [this] { describe(); });
        // An alliance update refills the whole form, so the inputs, _name and _tag all start again
        // from the stored values.
        observe(AllianceController::kAllianceUpdateNotification, [this] { fillFromRecord(); });
        fillFromRecord();
    }

    // The remembered name and tag are set before refreshRename, which compares them with the
    // record. Replacing the details markup also recreates both inputs and their counters.
    void fillFromRecord() {
        const Value& record = alliance().record();
        _name = record["name"_k].text();
        _tag = record["tag"_k].text();
        setMarkup("details", AllianceEditAllianceVariant::formatAllianceDetailsRML(kNameLimit, kTagLimit));
        // The description input is not part of the rebuilt details markup, so its text is set
        // separately.
        setValue("description_field", record["description"_k].text());
        fillRenameCost();
        refreshRename();
    }

    /// One rename item of the player's own, or its price in premium currency.
    void fillRenameCost() {
        // Without a row for the rename item there is neither a price nor anything to use, so the
        // button disappears.
        const FavorItem* item = FavorItem::GetByUID(kRenameItem);
        setVisible("rename_button", item != nullptr);
        if (!item)
            return;
        // Owning a single item is enough to show the count instead of the price. rename() decides
        // between using and buying by the same test.
        if (item->getCount() >= 1)
            setLocalizedText("rename_cost", "allianceedit_rename_owned", {{"count", item->getCount()}});
        else
            setLocalizedText("rename_cost", "allianceedit_rename_price",
                             {{"amount", comma_format(item->getFavorCost().amount)}});
    }

    // A rename needs a real change and lengths within the limits, all measured after trimming.
    // With "Foo" and "BAR" on record, typing "Foo " trims back to "Foo" and is no change; a new
    // tag "AB" fails because 2 is below the minimum of 3.
    bool renameIsReady() const {
        const std::string name(strings::trim(_name));
        const std::string tag(strings::trim(_tag));
        const Value& record = alliance().record();
        const bool changed = name != record["name"_k].text() || tag != record["tag"_k].text();
        return changed && !name.empty() && static_cast<int>(name.size()) <= kNameLimit &&
               static_cast<int>(tag.size()) >= kShortestTag && static_cast<int>(tag.size()) <= kTagLimit;
    }

    // Has to be called after any change to _name, _tag or _sending, as nothing else updates the
    // button's state.
    void refreshRename() { setEnabled("rename_button", renameIsReady() && !_sending); }

    // Renaming takes two steps: ItemUse handles the item or its purchase, and only its callback
    // sends the new name to the server.
    void rename() {
        const FavorItem* item = FavorItem::GetByUID(kRenameItem);
        if (!item || !renameIsReady() || _sending)
            return;
        // Owning none of the item means that it has to be bought as part of the use.
        const bool buy = item->getCount() < 1;
        const int itemId = item->id();
        // Set before the request starts, so that a second click is stopped both by the disabled
        // button and by the check above.
        _sending = true;
        refreshRename();
        // What the callback receives becomes the buy flag of the rename request. An error and a
        // release of the store button both end the attempt and let the player try again.
        UseData use{.callback = guard([this, itemId](const Value& bought) { sendRename(itemId, bought.truthy()); }),
                    ._onError = guard([this](const Value&) { stopSending(); }),
                    ._releaseStoreButton = guard([this] { stopSending(); })};
        use.context.set("context"_k, "rename");
        ItemUse::requestUse(itemId, buy, std::move(use));
    }

    // Takes the lock again, because _releaseStoreButton may already have cleared it by the time
    // this runs. The texts are trimmed here as well, so the server gets the same strings that
    // renameIsReady measured.
    void sendRename(int itemId, bool buy) {
        _sending = true;
        netWaitRequest({.controller = "alliance",
                        .action = "rename_alliance",
                        .params = {{"item_id", itemId},
                                   {"buy", buy},
                                   {"name", std::string(strings::trim(_name))},
                                   {"tag", std::string(strings::trim(_tag))}},
                        .callback = guard([this](const Value&) {
                            // The button is not refreshed here: the record may still hold the old
                            // name, against which the typed one would count as a change. The next
                            // refill or keystroke brings it up to date.
                            _sending = false;
                            setLocalizedText("edit_result", "allianceedit_renamed");
                            show("edit_result");
                        }),
                        ._onError = guard([this](const NetError&) { stopSending(); })});
    }

    // The way out of a rename that failed or was released; the typed texts stay, so the button can
    // become available again.
    void stopSending() {
        _sending = false;
        refreshRename();
    }

    void describe() {
        const std::string description = getValue("description_field");
        // A text of 300 bytes is sent and one of 301 is not. An empty text passes, which clears
        // the description.
        if (description.size() > kDescriptionLimit)
            return;
        // The button is off while the request runs, and both callbacks turn it on again. This is
        // separate from _sending, so a description can be saved during a rename.
        setEnabled("description_button", false);
        netWaitRequest({.controller = "alliance",
                        .action = "edit_description",
                        .params = {{"description", description}},
                        .callback = guard([this](const Value&) {
                            setEnabled("description_button", true);
                            setLocalizedText("edit_result", "allianceedit_description_saved");
                            show("edit_result");
                        }),
                        ._onError = guard([this](const NetError&) { setEnabled("description_button", true); })});
    }

    // The name and tag exactly as typed; they are trimmed only where they are checked or sent.
    std::string _name;
    std::string _tag;
    // True from the click on rename until the rename succeeds, fails or is released.
    bool _sending = false;
};

/// The leader chooses the member to whom the alliance passes, and takes that member's rank.
class TransferLeadershipPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("alliance_transfer_title"); });
        // The rows built by formatMemberRML call selectMember with the member's id when clicked,
        // so this name must match that markup.
        publish("selectMember", [this](const Value& memberId) { confirm(memberId.integer64()); });
        netRequest({.controller = "alliance",
                    .action = "get_members",
                    .callback = guard([this](const Value& reply) { fill(reply["members"_k]); }),
                    ._noqueue = true});
    }

    // Rebuilds the rows and _names together, so a row that can be clicked has its name at hand for
    // the confirmation.
    void fill(const Value& members) {
        hide("transfer_loading");
        removeChildren("transfer_list");
        _names.clear();
        // The player is left out of the list, since leadership cannot pass to oneself. A player
        // who is the only member gets the empty notice.
        const std::int64_t self = NetSession::GetCurrent().getUserId();
        std::vector<Value> list;
        for (const Value& member : members.items())
            if (member["user_id"_k].integer64() != self)
                list.push_back(member);
        // The highest ranks come first, and members of equal rank keep the order of the reply.
        stableSort(list, [](const Value& a, const Value& b) { return a["rank"_k].integer() > b["rank"_k].integer(); });
        setVisible("transfer_empty", list.empty());
        for (const Value& member : list) {
            const AllianceTransferLeadershipVariant::MemberRecord record{
                .member_id = member["user_id"_k].integer64(),
                .name = member["name"_k].text(),
                .image_index = member["image_index"_k].integer(1),
                .adornment_index = member["adornment_index"_k].integer(),
                .rank = member["rank"_k].integer()};
            _names[record.member_id] = record.name;
            append("transfer_list", markup("<div id='transfer_{}' class='row'>{}</div>", record.member_id,
                                           AllianceTransferLeadershipVariant::formatMemberRML(record)));
        }
    }

    // An id that is not among the listed members is ignored, so no confirmation appears without a
    // name to put in it.
    void confirm(std::int64_t memberId) {
        const auto found = _names.find(memberId);
        if (found == _names.end())
            return;
        // Nothing is sent until the player confirms. The id is captured by value because the
        // answer comes after this method has returned.
        CommonPopups::Confirm({.title = "alliance_transfer_confirm_title",
                               .content = DisplayText("alliance_transfer_confirm_body", {{"name", found->second}}),
                               .ok_title = "alliance_transfer_confirm",
                               .ok_func = guard([this, memberId] { transfer(memberId); })});
    }

    void transfer(std::int64_t memberId) {
        // The page closes from the success callback alone, not as soon as the request is sent.
        netWaitRequest({.controller = "alliance",
                        .action = "transfer_leadership",
                        .params = {{"member_id", memberId}},
                        .callback = guard([](const Value&) { popDocument(); })});
    }

    // Names of the members now listed, by member id, for the text of the confirmation.
    std::map<std::int64_t, std::string> _names;
};

/// For a player without an alliance, where an alliance's page would be: what an alliance gives, and the way to one.
class DetailPopup final : public DocumentController {
    void onLoad() override {
        onClick("find_button", [this] {
            // Inside a frame the popup leaves itself open and only asks for the alliance page;
            // otherwise it closes first. A document without a body element counts as unframed.
            const bool framed = find("body") && find("body")->IsClassSet("in_iframe");
            if (!framed)
                close();
            OpenAlliancePage();
        });
        onClick("close_button", [this] { close(); });
    }
};

} // namespace

// Both profile names lead to the same class, which is why that page reads the alliance from either
// of two parameters.
void RegisterManagementPages() {
    Documents::Register<PublicProfilePage>(kPublicProfilePage);
    Documents::Register<PublicProfilePage>(kProfileViewPage);
    // The group's own profile opens as a page view, whose model has nothing to bind.
    MVCView::Register("alliance_public_profile_variant", [] { return ViewDeclaration(); });
    Documents::Register<StatisticsPage>(kStatisticsPage);
    Documents::Register<EditPage>(kEditPage);
    Documents::Register<TransferLeadershipPage>(kTransferPage);
    Documents::Register<DetailPopup>(kDetailPopup);
}

} // namespace veldrane::AllianceScreens
