/*
 * Builds the table that tells, for each link type, how a payload is checked, turned into an id and
 * a title, and acted on. A validator sees the raw payload, while a callback receives just the
 * numeric id, so whatever an action needs must fit in that number. Blog and help payloads are
 * split at the first dot by PayloadId and PayloadTitle; a cave payload is read whole as a number
 * and its title comes from static data.
 */
#include "game/social/chat/links/MessageLinkVariant.h"

#include "base/Value.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/rules/flows/FlowActions.h"

namespace veldrane::MessageLinkVariant {

namespace {

// Null when the class is absent, the id is 0 or no such cave exists, so the validator and the
// title share one test.
const StaticData* caveOf(double id) {
    const StaticClass* caves = StaticData::FindClass("AlliancePrizeCaveDef");
    return caves && id != 0 ? caves->Get(static_cast<int>(id)) : nullptr;
}

double caveId(std::string_view payload) {
    return Value(payload).number(0);
}

// Without a slot for the dungeon the tap does nothing. Otherwise the cave travels as a menu
// command, so id 7 becomes "enter_cave_7".
void enterCave(double id) {
    const std::optional<int> slot = BuildingSlot::getSlotIdByLocation(BuildingSlot::ALLIANCE_DUNGEON);
    if (!slot)
        return;
    ComboActionFlow(true).openBuildingMenu(*slot, {"enter_cave_" + Value(id).toString()});
}

// The key is copied into the closure because the view may not outlive this call. Payload "12.News"
// gives "News" and "12" gives the key; "12." gives an empty title, since the dot alone counts as a
// title.
std::function<std::string(std::string_view)> titleOr(std::string_view key) {
    return [key = std::string(key)](std::string_view payload) { return PayloadTitle(payload).value_or(key); };
}

std::map<int, LinkHandler> makeHandlers() {
    std::map<int, LinkHandler> handlers;
    handlers[TYPE_APC] = {
        .link_type = TYPE_APC,
        .validator = [](std::string_view payload) { return caveOf(caveId(payload)) != nullptr; },
        .get_id = caveId,
        .get_btn_title =
            [](std::string_view payload) {
                const StaticData* cave = caveOf(caveId(payload));
                const std::string name = cave ? cave->text("cave_name"_k) : std::string();
                // A nameless cave gets a single space, so the title is never an empty string.
                return name.empty() ? std::string(" ") : name;
            },
        .btn_icon = "alliance_events_icon.png",
        .css_class = "link",
        .callback = enterCave,
    };
    handlers[TYPE_BLOG] = {
        .link_type = TYPE_BLOG,
        .validator =
            [](std::string_view payload) {
                // Id 0 is what PayloadId returns for a payload that is no number, so such a link
                // is refused here.
                return GameFeatureCohort::isActive("ChatBlogLinksFeature") && PayloadId(payload) != 0;
            },
        .get_id = PayloadId,
        .get_btn_title = titleOr("blog_link"),
        .btn_icon = "blog_icon.png",
        .css_class = "blog_link",
        .callback = [](double id) { pushDocument("blog.rml", {{"source", "chat"}, {"blogpost_id", id}}); },
    };
    handlers[TYPE_SH] = {
        .link_type = TYPE_SH,
        .validator = [](std::string_view) { return GameFeatureCohort::isActive("ChatSelfHelpLinksFeature"); },
        .get_id = PayloadId,
        .get_btn_title = titleOr("sh_link"),
        .btn_icon = std::nullopt,
        .css_class = "sh_link",
        .callback = [](double id) { pushDocument("new_contact.rml", {{"source", "chat"}, {"article_id", id}}); },
    };
    handlers[TYPE_BLOG_GROUP] = {
        .link_type = TYPE_BLOG_GROUP,
        .validator = [](std::string_view) { return GameFeatureCohort::isActive("ChatBlogCategoryLinksFeature"); },
        .get_id = PayloadId,
        .get_btn_title = titleOr("blog_link"),
        .btn_icon = "blog_icon.png",
        .css_class = "blog_link",
        .callback =
            [](double id) {
                PageView::PushOnActiveScene("blog", "blog",
                                            {{"source", "chat"}, {"title", "news_title"}, {"blogpost_group_id", id}},
                                            "v_webview.rml");
            },
    };
    return handlers;
}

struct Handlers {
    std::map<int, LinkHandler> table = makeHandlers();
};

} // namespace

const std::map<int, LinkHandler>& LINK_HANDLERS() {
    // The reference points into the Handlers object that Runtime holds, so callers borrow the
    // table and do not own it.
    return Runtime::get<Handlers>().table;
}

double PayloadId(std::string_view payload) {
    // With no dot, find gives npos and substr takes the whole payload, so "12" and "12.News" both
    // give 12.
    return Value(payload.substr(0, payload.find('.'))).number(0);
}

std::optional<std::string> PayloadTitle(std::string_view payload) {
    const std::size_t dot = payload.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    // Later dots belong to the title: "12.v2.0 is out" gives "v2.0 is out".
    return std::string(payload.substr(dot + 1));
}

} // namespace veldrane::MessageLinkVariant
