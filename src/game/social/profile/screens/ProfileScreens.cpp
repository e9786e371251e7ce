#include "game/social/profile/screens/ProfileScreens.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/military/heroes/HeroPages.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/profile/ProfileVariant.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <utility>

namespace veldrane::ProfileScreens {

namespace {

using ProfileStatsVariant::Group;
using ProfileStatsVariant::Stat;

/// What both profiles show: the player's head and the statistics of their groups, with the values of the server's
/// player information.
class ProfilePage : public DocumentController {
protected:
    virtual Value requestParams() const { return Value::map(); }
    virtual std::vector<Group> groups() const = 0;
    virtual void shown(const Value& /*info*/) {}

    void onLoad() override {
        publish("getTopTitle", [this] { return localize(title()); });
        ProfilePublicVariant::UpdateStatusHeader(document(), true);
        netRequest({.controller = "profile",
                    .action = "get_player_info",
                    .params = requestParams(),
                    .callback = [this](const Value& info) { show(info); },
                    ._onError = [this](const NetError&) { unavailable(); },
                    // The page says itself that it is loading.
                    ._noqueue = true});
    }

    virtual std::string_view title() const = 0;

private:
    /// A profile that could not be loaded says so in place of its head, which would only go on saying it loads.
    void unavailable() {
        setLocalizedText("loading_note", "profile_unavailable");
        hide("status_header");
    }

    void show(const Value& info) {
        hide("loading_note");
        setText("player_name", info["name"_k].text());
        const std::string tag = info["alliance_tag"_k].text();
        setText("alliance_name",
                tag.empty() ? localize("profile_no_alliance") : "[" + tag + "] " + info["alliance_name"_k].text());
        setText("power", NumberFormatter::localize(info["power"_k].number(0)));
        setText("level", NumberFormatter::localize(info["level"_k].number(0)));
        const std::string province = info["province_name"_k].text();
        setText("province", province.empty() ? "#" + info["province_id"_k].text() : province);
        // A player of a province that the running province event sets against the player's own wears the enemy's
        // portrait, as on the city's tile.
        if (const Ref<rml::Element> avatar = document().GetElementById("avatar"))
            avatar->SetInnerRML(ProfileImages::checkAndGetAvatarImage(
                std::max(1, info["image_index"_k].integer(1)), info["adornment_index"_k].integer(0), info["user_id"_k],
                info["empire_id"_k], info["alliance_id"_k], info["province_id"_k].integer(0)));
        showStats(info);
        showComments(info["comments"_k]);
        shown(info);
    }

    /// What other players said of this one, newest first, each without its web addresses.
    void showComments(const Value& comments) {
        const Ref<rml::Element> list = document().GetElementById("comments");
        if (!list)
            return;
        list->RemoveAllChildren();
        setVisible("no_comments", !comments.isList() || comments.size() == 0);
        if (!comments.isList())
            return;
        for (const Value& comment : comments.items()) {
            const Ref<rml::Element> row = list->AppendChildFromRML(
                markup("<div id='{}' class='comment'><div class='comment-by'>{}</div><div class='comment-text'/></div>",
                       ProfileCommentUtil::comment_elem_id(comment), comment["commenter"_k]["name"_k].text()),
                true);
            if (const Ref<rml::Element> body = row ? row->GetLastChild() : nullptr)
                ProfileCommentUtil::display_comment(*body, comment["comment"_k].text());
        }
    }

protected:
    /// Asks for the player's information again, as after a comment.
    void reload() {
        netRequest({.controller = "profile",
                    .action = "get_player_info",
                    .params = requestParams(),
                    .callback = [this](const Value& info) { show(info); },
                    ._noqueue = true});
    }

private:
    void showStats(const Value& info) {
        const Ref<rml::Element> list = document().GetElementById("stats");
        if (!list)
            return;
        list->RemoveAllChildren();
        for (const Group& group : groups()) {
            std::vector<Stat> rows = group.rows;
            // A group that is built when shown has no rows of its own.
            if (rows.empty())
                rows = ProfileStatsVariant::dynamic_stats_callback(group.header);
            std::erase_if(rows, [](const Stat& row) { return ProfileStatsVariant::isStatDisabled(row.id); });
            if (rows.empty())
                continue;
            list->AppendChildFromRML(markup("<div class='section'>{}</div>", localize(group.header)), true);
            for (const Stat& row : rows) {
                const Value value = info[row.id];
                list->AppendChildFromRML(
                    markup(
                        "<div class='stat-row'><div class='grow'>{}<span id='note_{}' class='stat-note'>{}</span></div>"
                        "<div id='stat_{}' class='stat-value'>{}</div></div>",
                        localize(row.name), row.id, localize(row.content), row.id,
                        value.isNumber() ? NumberFormatter::localize(value.number()) : value.text("0")),
                    true);
            }
        }
    }
};

/// "profile.rml": the player's own, with the power that they earned.
class OwnProfilePage final : public ProfilePage {
    std::string_view title() const override { return "profile_title"; }
    std::vector<Group> groups() const override { return ProfileStatsVariant::details_private(); }
};

/// "profile_public.rml": another player's, opened with `user_id` or `player_name`, from where one may write to them.
class PublicProfilePage final : public ProfilePage {
    std::string_view title() const override { return "profile_public_title"; }
    std::vector<Group> groups() const override { return ProfileStatsVariant::details_public(); }
    // The id names one player where a name may name two.
    Value requestParams() const override {
        if (const Value id = param("user_id"); id.isNumber())
            return {{"user_id", id}};
        return {{"player_name", param("player_name").text()}};
    }

    void onLoad() override {
        // Nobody is written to before the profile has said who they are.
        setEnabled("mail_button", false);
        ProfilePage::onLoad();
    }

    void shown(const Value& info) override {
        setEnabled("mail_button", true);
        setVisible("options_button", ProfileVariant::SHOW_OPTIONS_BUTTON);
        setVisible("comment_form", info["user_id"_k].isNumber());
        // The hero that leads the player's marches, on its own page.
        const bool hasHero = info["user_id"_k].isNumber() && info["hero_id"_k].isNumber();
        setVisible("hero_button", hasHero);
        // The answer comes again after each comment; the buttons are wired once.
        if (std::exchange(_wired, true))
            return;
        onClick("mail_button", [name = info["name"_k].text()] { UlvChatUtils::launchMailCompose(name); });
        if (hasHero)
            onClick("hero_button", [user = info["user_id"_k].number(), empire = info["empire_id"_k].number(1),
                                    hero = info["hero_id"_k].integer()] { HeroPages::show_hero(user, empire, hero); });
        onClick("comment_button", [this, user = info["user_id"_k]] {
            const std::string comment = getValue("comment_field");
            if (comment.empty())
                return;
            netRequest({.controller = "profile",
                        .action = "add_comment",
                        .params = {{"user_id", user}, {"comment", comment}},
                        .callback = [this](const Value&) {
                            setValue("comment_field", "");
                            reload();
                        }});
        });
    }

    bool _wired = false;
};

} // namespace

void Register() {
    Documents::Register<OwnProfilePage>(ProfileVariant::kPlayerProfile);
    Documents::Register<PublicProfilePage>(ProfileVariant::kPublicProfile);
}

} // namespace veldrane::ProfileScreens
