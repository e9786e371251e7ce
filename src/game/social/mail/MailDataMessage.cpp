/*
 * Decides what a message opens in and fills the letter and report pages with its sender, bookmarks
 * and texts. A message is first sorted into report, help or letter by its mailbox and attachment
 * types, and openingFor then looks up the first attachment's report type in the tables below to
 * get a view or a document. For a report document, buildReport completes the preview data of the
 * open message, writes the shared labels and hands back the decoded payload. The open message held
 * by the reader is the state these steps share, and some of them change it in place.
 */
#include "game/social/mail/MailData.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/LanguageMapping.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/Empire.h"
#include "game/social/chat/Advisor.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/mail/MailDataVariant.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/bookmarks/Bookmark.h"
#include "platform/rml/Document.h"

#include <fmt/core.h>
#include <span>

namespace veldrane {

namespace {

// Maps a report type to the document that shows it. Several types may share a document, as 8, 9,
// 10 and 59 do. A type missing from this table and from the view tables makes openingFor return an
// empty opening.
constexpr MailDataVariant::TypeEntry kSystemDocuments[] = {
    {2, "scout_report.rml"},
    {3, "admin_report.rml"},
    {4, "resource_gather_report.rml"},
    {5, "wonder_occupied_report.rml"},
    {7, "wonder_title_expired_report.rml"},
    {8, "trading_resources_email.rml"},
    {9, "trading_resources_email.rml"},
    {10, "trading_resources_email.rml"},
    {11, "bounty_claim_report.rml"},
    {14, "occupy_report.rml"},
    {16, "occupy_report.rml"},
    {17, "crafting_email_report.rml"},
    {20, "generic_report.rml"},
    {21, "occupy_report.rml"},
    {22, "payout_report.rml"},
    {24, "referral_reward_email_report.rml"},
    {26, "gameevent_winner_report.rml"},
    {28, "translate_for_gold_report.rml"},
    {30, "qd_account_create_report.rml"},
    {33, "premade_alliance_report.rml"},
    {34, "free_teleport_report.rml"},
    {37, "translate_for_gold_combined_report.rml"},
    {38, "battle_report.rml"},
    {39, "battle_report.rml"},
    {41, "purchase_report.rml"},
    {42, "translate_correction_report.rml"},
    {43, "hero_pve_report.rml"},
    {44, "rewards_report.rml"},
    {45, "treasury_collect_report.rml"},
    {46, "release_hero_report.rml"},
    {47, "peace_shield_report.rml"},
    {48, "digging_report.rml"},
    {51, "wonder_dungeon_report.rml"},
    {52, "secret_infernoevent_report.rml"},
    {54, "black_market_email_report.rml"},
    {56, "spender_reward_email.rml"},
    {57, "daily_login_report.rml"},
    {59, "trading_resources_email.rml"},
    {60, "control_point_occupied_report.rml"},
    {61, "bundle_report.rml"},
    {62, "avatar_reward_email_report.rml"},
    {63, "invitetorealm_report.rml"},
    {64, "apc_level_complete_report.rml"},
    {66, "missile_hit_report.rml"},
    {67, "missile_targeted_report.rml"},
    {70, "rewards_report.rml"},
};
// Type 70 is listed here and among the documents. openingFor prefers a view, so such a report
// opens in a view, while getReportDocumentForReportType still answers with the document.
constexpr MailDataVariant::TypeEntry kReportViews[] = {
    {12, "scouted_report"}, {65, "missile_report"}, {68, "missile_cancel_report"}, {70, "scout_report"}};
constexpr MailDataVariant::TypeEntry kHelpViews[] = {{1, "help_default"}};
constexpr MailDataVariant::TypeEntry kHelpDocuments[] = {{3, "gameevent_benefits_report.rml"}};

// A type that yields no number finds nothing. The number is compared as it stands, without
// rounding, so 12.5 doesn't match entry 12. The first matching entry wins.
std::optional<std::string> lookUp(std::span<const MailDataVariant::TypeEntry> table, const Value& type) {
    const std::optional<double> number = type.optionalNumber();
    if (!number)
        return std::nullopt;
    for (const MailDataVariant::TypeEntry& entry : table)
        if (entry.type == *number)
            return std::string(entry.name);
    return std::nullopt;
}

/// An attachment type whose first segment holds no slash and is followed by that kind, as "qel/report".
bool isOfKind(const Value& attachment, std::string_view kind) {
    const std::string type = attachment["type"_k].text();
    const std::size_t slash = type.find('/');
    // The slash stays in the compared part, which is why callers pass "/report" and not "report".
    // Only the beginning is compared, so "qel/report_extra" is a report as well, while
    // "qel/x/report" is not.
    return slash != std::string::npos && std::string_view(type).substr(slash).starts_with(kind);
}

Ref<UINavScene> navScene() {
    return UINavScene::GetInstance();
}

} // namespace

// What a message opens in.

std::optional<std::string> MailData::getReportDocumentForReportType(const Value& report_type) {
    return lookUp(kSystemDocuments, report_type);
}

std::optional<std::string> MailData::getReportDocumentForAttachment(const Value& attachment) {
    return getReportDocumentForReportType(attachment["report_type"_k]);
}

std::optional<std::string> MailData::getReportViewForAttachment(const Value& attachment) {
    // The variant's table is asked first, so it can override an entry of kReportViews for the same
    // type.
    if (std::optional<std::string> extra = lookUp(MailDataVariant::EXTRA_REPORT_VIEWS, attachment["report_type"_k]))
        return extra;
    return lookUp(kReportViews, attachment["report_type"_k]);
}

std::optional<std::string> MailData::getHelpDocumentForAttachment(const Value& attachment) {
    return lookUp(kHelpDocuments, attachment["report_type"_k]);
}

std::optional<std::string> MailData::getHelpViewForAttachment(const Value& attachment) {
    return lookUp(kHelpViews, attachment["report_type"_k]);
}

// Only "qel/item" counts. A message that carries nothing but bookmarks or a report gives false,
// and openingFor relies on this to tell reports from mail with items.
bool MailData::hasAttachments(const MailMessage& message) {
    for (const Value& attachment : message.attachments.items())
        if (attachment["type"_k] == "qel/item")
            return true;
    return false;
}

bool MailData::isMessageReport(const MailMessage& message) const {
    // Everything in the "reports" mailbox is a report, whatever it carries. The same message can
    // therefore be sorted differently when another mailbox is shown.
    if (mailbox && mailbox->name == "reports")
        return true;
    for (const Value& attachment : message.attachments.items())
        if (isOfKind(attachment, "/report"))
            return true;
    return false;
}

bool MailData::isMessageHelp(const MailMessage& message) const {
    for (const Value& attachment : message.attachments.items())
        if (isOfKind(attachment, "/help"))
            return true;
    return false;
}

// Reports are tested before helps, so a message with both kinds of attachment gives 1.
std::optional<int> MailData::isMessageSystem(const MailMessage& message) const {
    if (isMessageReport(message))
        return 1;
    if (isMessageHelp(message))
        return 2;
    return std::nullopt;
}

// Letters leave with mail_view.rml and are not changed. System mail with attachments but no item
// goes by its first attachment; system mail with an item, or with no attachment, is shown in
// mail_view.rml with its subject and body localized.
MailOpening MailData::openingFor(MailMessage& opened) {
    MailOpening opening{.document = "mail_view.rml"};
    const std::optional<int> kind = isMessageSystem(opened);
    if (!kind)
        return opening;
    if (!opened.attachments.empty() && !hasAttachments(opened)) {
        const Value first = opened.attachments.at(0);
        std::optional<std::string> view =
            *kind == 1 ? getReportViewForAttachment(first) : getHelpViewForAttachment(first);
        std::optional<std::string> document =
            *kind == 1 ? getReportDocumentForAttachment(first) : getHelpDocumentForAttachment(first);
        // Just one of the two is filled, the view before the document. A help of type 1 gives the
        // view "help_default", type 3 gives the document "gameevent_benefits_report.rml", and type
        // 2 leaves both empty, which opens nothing.
        return {.document = view ? std::string() : document.value_or(""), .view = view.value_or("")};
    }
    // The texts are replaced in the message itself, so the flag keeps a second opening from
    // sending text that is already localized through localize again.
    if (!opened.localized) {
        opened.subject = localize(opened.subject);
        opened.body = localize(opened.body);
        opened.localized = true;
    }
    return opening;
}

// The message views.

void MailData::refreshNavHeader() {
    // The document is held weakly: once it is gone, or while there is no navigation scene, there
    // is no header to refresh and the call does nothing.
    if (const Ref<rml::Document> document = _document.lock())
        if (const Ref<UINavScene> scene = navScene())
            scene->updateNavScene(document);
}

void MailData::setSenderImage(const Ref<rml::Document>& document, const MailMessage& shown) {
    // A missing document becomes a missing portrait, which setSenderImageByElement ignores.
    setSenderImageByElement(document ? document->GetElementById("empire_portrait") : nullptr, shown);
}

void MailData::setSenderImageByElement(const Ref<rml::Element>& portrait, const MailMessage& shown) {
    if (!portrait)
        return;
    // When the variant has no picture for the message, the advisor's system avatar takes its
    // place.
    if (const std::optional<Markup> avatar = MailDataVariant::GetProfilePictureRML(shown))
        portrait->SetInnerRML(*avatar);
    else
        ProfileImages::setCustomProfile(*portrait, Advisor::GetImage("chat_avatar_sys"));
}

void MailData::setSenderName(const Ref<rml::Document>& document, std::optional<int> system) {
    // A letter keeps the sender already in the document; only system mail gets the fixed sender
    // name.
    if (!system || !document)
        return;
    if (const Ref<rml::Element> from = document->GetElementById("from"))
        from->SetInnerText(localize("ilvara_sender"));
}

// getAttachments reads the name as text and the three ids as integers without checking them again,
// so a payload has to pass here first. The category must be a number from 1 to 4, both included;
// 0, 5 or a category given as text is refused.
bool MailData::validBookmark(const Value& payload) {
    if (!payload.isTable())
        return false;
    const Value categories = payload["categories"_k];
    return categories.isNumber() && categories.number() >= 1 && categories.number() <= 4 &&
           payload["chunk_id"_k].isNumber() && payload["province_id"_k].isNumber() && payload["tile_id"_k].isNumber() &&
           payload["name"_k].isText();
}

bool MailData::hasHyperLinkBookmark(const Value& attachments, const Value& province, const Value& tile,
                                    const Value& chunk) {
    for (const Value& attachment : attachments.items()) {
        const Value payload = attachment["payload"_k];
        // The default of -1 keeps a payload without ids from passing for a place whose ids are 0.
        // The attachment's type isn't looked at, so any attachment that names the place counts.
        if (payload["province_id"_k].number(-1) == province.number() &&
            payload["tile_id"_k].number(-1) == tile.number() && payload["chunk_id"_k].number(-1) == chunk.number())
            return true;
    }
    return false;
}

void MailData::addCoordinationHyperLinkInBookmark(MailMessage& letter, bool exclude_time_format) {
    // The code below walks and extends the attachments, so anything that isn't a table is replaced
    // by an empty list first.
    if (!letter.attachments.isTable())
        letter.attachments = Value::list();
    // This is a view into letter.body, which must stay unchanged while the loop runs. Each round
    // cuts off one line: "a\nb" gives "a", then "b", and then the view is empty and the loop ends.
    // An empty line in between is examined like any other.
    std::string_view body = letter.body;
    while (!body.empty()) {
        const std::size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        const std::optional<WorldUtils::TextCoordinates> found =
            WorldUtils::GetCoordinationFromText(line, exclude_time_format);
        // A bookmark needs all three parts, the k, x and y; a shorter match is dropped. Each line
        // gives at most one place.
        if (!found || found->parts < 3)
            continue;
        // The text names the tile in the map's own coordinates.
        const WorldUtils::ChunkAndTile ids = WorldUtils::ConvertXYToTileIds(found->x, found->y);
        const Value province = found->k;
        // The check also sees bookmarks added in earlier rounds, so a place named on two lines is
        // attached once, and running this again on the same letter adds no second copy.
        if (hasHyperLinkBookmark(letter.attachments, province, ids.tile_id, ids.chunk_id))
            continue;
        // The payload carries each field that validBookmark asks for, with 1 as a category inside
        // its range, so getAttachments can show it like a bookmark that came with the letter.
        letter.attachments.push(Value{
            {"type", "qel/bookmark"},
            {"payload",
             {{"name",
               localize("coordinate_kxy", {{"coord_k", found->k}, {"coord_x", found->x}, {"coord_y", found->y}})},
              {"categories", 1},
              {"province_id", found->k},
              {"chunk_id", ids.chunk_id},
              {"tile_id", ids.tile_id}}},
        });
    }
}

void MailData::getAttachments(const MailMessage& letter, const Ref<rml::Element>& parent) {
    if (!parent)
        return;
    // The bars are rebuilt from nothing, so a repeated call doesn't leave a second set behind.
    parent->RemoveAllChildren();
    int position = 0;
    for (const Value& attachment : letter.attachments.items()) {
        // Counts skipped attachments too, so the number is the position in the letter and not
        // among the bars. With an item followed by two bookmarks, the bars get 1 and 2, and
        // saveBookmark receives those same positions.
        const int which = position++;
        if (attachment["type"_k] != "qel/bookmark" || !validBookmark(attachment["payload"_k]))
            continue;
        const Value payload = attachment["payload"_k];
        const std::string name = censor(payload["name"_k].view());
        // A payload marked as both friend and enemy shows the friend icon.
        const std::string_view icon = payload["friend"_k]  ? "friend_icon.png"
                                      : payload["enemy"_k] ? "enemy_icon.png"
                                                           : "bookmark_icon.png";
        // A place already bookmarked shows its button in the claimed style, and the button gets no
        // click handler further down.
        const bool claimed =
            Bookmark::hasBookmark(payload["province_id"_k], payload["tile_id"_k], payload["chunk_id"_k]);
        const Ref<rml::Element> bar = parent->AppendChildFromRML(
            markup("<div id='email_attached_item_bar' class='email_attached_item_bar'><img class='collect2' src='{}'/>"
                   "<div class='names'><div id='count' class='name1 min_font_8' donttranslate='true'></div>"
                   "<div id='coords' class='name2 min_font_8'></div></div>"
                   "<img id='collect_button_{}' class='navigation{}' src='email_bookmark_btn.png'/></div>",
                   icon, which, claimed ? " navigation_claimed" : ""));
        if (!bar)
            continue;
        if (const Ref<rml::Element> line = bar->GetElementById("count"))
            line->SetInnerText(name);
        if (const Ref<rml::Element> coords = bar->GetElementById("coords")) {
            coords->SetInnerRML(WorldUtils::getCoordinationHyperLink(name));
            // The handler keeps its own copy of the place and doesn't depend on the payload or the
            // letter after this function returns. On a click it closes the navigation stack before
            // the world opens at that place.
            const TileLocation place{payload["province_id"_k].integer(), payload["chunk_id"_k].integer(),
                                     payload["tile_id"_k].integer()};
            coords->BindEvent("click", [place](rml::Event&) {
                closeNavStack();
                WorldScene::OpenTo(place);
            });
        }
        if (const Ref<rml::Element> button = bar->GetElementById(fmt::format("collect_button_{}", which));
            button && !claimed)
            button->BindEvent("click", [which](rml::Event&) { GetInstance().saveBookmark(which); });
    }
}

// Reports.

void MailData::getMailData(MailMessage& shown) {
    // Readies the data tables that the localized texts draw on, so it has to run before title,
    // subject or body is localized; getSubject and buildCommon both keep that order. Entries that
    // aren't tables are skipped.
    for (const Key name : {"title_data"_k, "subject_data"_k, "body_data"_k}) {
        Value data = shown.preview[name];
        if (!data.isTable())
            continue;
        if (data["chunk_id"_k].isPresent())
            data.set("coords"_k,
                     WorldUtils::getCoordinateString(data["province_id"_k].integer(), data["chunk_id"_k].integer(),
                                                     data["tile_id"_k].integer()));
        // These two fields hold text keys, which are resolved here for the subject alone; the
        // title and body tables get just their coordinates.
        if (name == "subject_data"_k) {
            for (const Key field : {"time_unit_text"_k, "wonder_name"_k})
                if (data[field].isText())
                    data.set(field, localize(data[field]));
        }
    }
}

// No value means that no message is open. If the first attachment's payload isn't JSON text or
// doesn't decode, the result still comes, with an empty `data` beside the type and the message id,
// so callers must check `data` itself.
std::optional<MailReportData> MailData::getReportData() const {
    if (!_reader.message)
        return std::nullopt;
    const Value first = _reader.message->msg.attachments.at(0);
    const std::optional<Value> payload =
        first["payload"_k].isText() ? json::decode(first["payload"_k].view()) : std::nullopt;
    return MailReportData{.data = payload.value_or(Value()),
                          .report_type = first["report_type"_k].integer(),
                          .message_id = _reader.message->msg.message_id};
}

std::optional<MailReportData> MailData::buildReport(const Ref<rml::Document>& document) {
    // buildCommon ignores a missing document by itself, and the report data is returned in that
    // case too.
    buildCommon(document);
    return getReportData();
}

void MailData::buildCommon(const Ref<rml::Document>& document) {
    if (!_reader.message || !document)
        return;
    setMessageSavedIcon(document, "saved", isCurrentMessageSaved(), isCurrentMessageGlobal());
    // A reference, not a copy: getMailData completes the tables of the open message itself, and
    // `fill` then reads them from there.
    MailMessage& shown = _reader.message->msg;
    getMailData(shown);
    // Where the preview has no text for a label, or the document lacks the element, nothing is
    // written, so the label keeps what the document put there.
    const auto fill = [&](std::string_view id, Key key, Key data) {
        const Value text = shown.preview[key];
        const Ref<rml::Element> target = document->GetElementById(id);
        if (target && text.isText() && !text.view().empty())
            target->SetInnerText(localize(text, shown.preview[data]));
    };
    // Unlike the labels, the time is overwritten even when there is none: a message without a
    // timestamp clears it.
    if (const Ref<rml::Element> time = document->GetElementById("timestamp"))
        time->SetInnerText(shown.timestamp
                               ? TimeFormatter::FormatLocalizedTimestampStr(static_cast<double>(*shown.timestamp), true)
                               : std::string());
    fill("from_label", "title"_k, "title_data"_k);
    fill("subject_label", "subject"_k, "subject_data"_k);
    fill("body_label", "body"_k, "body_data"_k);
}

} // namespace veldrane
