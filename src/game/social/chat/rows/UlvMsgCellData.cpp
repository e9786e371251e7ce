/*
 * Turns a chat message into the values of one list row, then writes those values into a cell.
 * Construction runs InitMessageData, which reads the sender's resource string, picks the text to
 * show, decides whose message it is and gathers titles and ruler kinds. formatCell later draws
 * from the stored fields, and may do so many times and into cells that showed other messages, so
 * each step writes its off state as well as its on state. Drawing still consults feature switches
 * and the clock, so a redraw can differ from the last one.
 */
#include "game/social/chat/rows/UlvMsgCellData.h"

#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/LoadingSpinnerManager.h"
#include "game/city/Empire.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/events/GameEvents.h"
#include "game/social/chat/Advisor.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/ChatSettings.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/chat/SenderDetails.h"
#include "game/social/chat/links/MessageLink.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceTitle.h"
#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane {

namespace {

using namespace UlvChatConstants;

// Written into both names of a system message and compared again for isAdminMessage, so the two
// places have to use the same spelling.
constexpr std::string_view kSystem = "System";
// Sets the length of titleTexts and titleAttributes and the number of title rows that showTitles
// fills, which lets it index both without a bounds check.
constexpr int kMaxTitles = ProvinceTitle::MAX_TITLES_FOR_DISPLAY;
constexpr double kDefaultTimeCap = 129600;
/// The most line breaks that one body keeps.
constexpr int kMostLineBreaks = 4;

/// The length of the line break that starts the text, 0 when it starts with none: the ASCII ones and the Unicode
/// next-line, line and paragraph separators.
std::size_t lineBreakAt(std::string_view text) {
    // A "\r\n" pair is matched as two breaks of one byte each; boundedLines joins them again
    // because they form one run.
    if (!text.empty() && (text[0] == '\n' || text[0] == '\r' || text[0] == '\v' || text[0] == '\f'))
        return 1;
    // Lengths are in UTF-8 bytes: next-line takes two, the line and paragraph separators three.
    // The caller skips by this length, so a shorter value would leave stray bytes in the text.
    if (text.starts_with("\xC2\x85"))
        return 2;
    if (text.starts_with("\xE2\x80\xA8") || text.starts_with("\xE2\x80\xA9"))
        return 3;
    return 0;
}

} // namespace

// Remembers a run of breaks as a flag and writes it only once a further character arrives.
// "a\r\n\nb" becomes "a\nb", while "a\n \nb" keeps two breaks because the space ends the first
// run. With six words on six lines, the first four breaks stay and the fifth turns into a space.
std::string UlvMsgCellData::boundedLines(std::string_view body) {
    std::string shaped;
    int breaks = 0;
    bool broken = false;
    for (std::size_t at = 0; at < body.size();) {
        if (const std::size_t length = lineBreakAt(body.substr(at))) {
            broken = true;
            at += length;
            continue;
        }
        // Breaks before the first word or after the last one show nothing but height.
        if (std::exchange(broken, false) && !shaped.empty())
            shaped += ++breaks <= kMostLineBreaks ? '\n' : ' ';
        shaped += body[at++];
    }
    // A run still pending at the end is dropped here, as nothing followed it.
    return shaped;
}

namespace {

std::string part(std::string_view resource, std::string_view name) {
    return UlvChatUtils::GetPartFromResource(resource, name).value_or("");
}

// Gives 0 for a part that is missing or no number, so callers read 0 as "none"; a fraction is cut
// off.
int numberPart(std::string_view resource, std::string_view name) {
    return static_cast<int>(SenderDetails::NumberOf(UlvChatUtils::GetPartFromResource(resource, name)).value_or(0));
}

// Gives 0 while there is no current empire.
int homeProvince() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->home_province_id() : 0;
}

bool inCategories(std::string_view category, ProvinceTitle::Categories categories) {
    return std::ranges::find(categories, category) != categories.end();
}

// Null when the row's layout has no such element, so callers test the result or pass it to a
// helper that does.
Ref<rml::Element> child(rml::Element& row, std::string_view id) {
    return row.GetElementById(id);
}

void setDisplay(const Ref<rml::Element>& element, std::string_view display) {
    if (element)
        element->SetProperty("display", std::string(display));
}

void setHidden(const Ref<rml::Element>& element, bool hidden) {
    if (element)
        element->SetClass("hide", hidden);
}

/// Leaves exactly one of the classes on.
void chooseClass(const Ref<rml::Element>& element, std::initializer_list<std::string_view> all, std::string_view on) {
    if (!element)
        return;
    // If the chosen name is not in the list, every listed class goes off and none comes on, so a
    // new class must be added to the list as well.
    for (const std::string_view name : all)
        element->SetClass(name, name == on);
}

} // namespace

// The interface is kept as a plain pointer and used again when the row is drawn, so it has to
// outlive this object. It is set before InitMessageData, which needs it for the ids.
UlvMsgCellData::UlvMsgCellData(ChatRMLInterface& rmlInterface, ChatRoom* room, const chat::ChatMessage& message)
    : CellData(true), rml_interface(&rmlInterface) {
    InitMessageData(room, message);
}

// Expects a freshly built object: isChatbot, enemyProvince and show_loading, among others, are
// written on some paths only and otherwise keep their defaults. The room may be null; the row then
// has no translation, spinner, shared report or foreign province.
void UlvMsgCellData::InitMessageData(ChatRoom* room, const chat::ChatMessage& message) {
    ChatController& chat = ChatController::GetInstance();
    const std::string resource = chat.resourceOf(message);
    msg_id = message.id;
    taggedName = message.nick;
    nickname = message.nick;
    if (!resource.empty())
        taggedName = UlvChatUtils::GetTaggedNameFromResource(resource, false);

    msg_chatid = part(resource, ChatConstants::CHAT_RESOURCE_CHATID);
    msg_sender_name = resource.empty() ? message.nick : part(resource, ChatConstants::CHAT_RESOURCE_NAME);
    // Kept optional because a missing province is handled in two ways: titles fall back to the
    // player's home province, while the foreign sender test simply fails.
    const std::optional<double> senderProvince =
        SenderDetails::NumberOf(UlvChatUtils::GetPartFromResource(resource, CHAT_RESOURCE_PROVINCE_ID));
    const std::vector<std::string> mine = chat.getMyJidSeparated();
    const std::string myChatId = mine.empty() ? std::string() : mine.front();

    rowId = "msg_" + std::to_string(rml_interface->numberOf(msg_id));
    onclickId = rml_interface->getMsgCellOnClickId(message);
    bodyId = rml_interface->getMsgBodyId(msg_id);
    translated_button_id = rml_interface->getMsgCellTranslateId(msg_id);
    timeId = rml_interface->getMsgCellTimeStampId(msg_id);

    std::string body;
    // avatar_id stays empty on this path, as the system's picture comes from override_avatar
    // instead.
    if (UlvChatUtils::IsSystem(msg_id, resource)) {
        override_avatar = UlvChatUtils::GetDefaultSystemImage();
        taggedName = std::string(kSystem);
        nickname = std::string(kSystem);
        body = UlvChatUtils::LocalizeSystemMsg(message.body);
    } else {
        body = message.body;
        avatar_id = UlvChatUtils::GetAvatarIDFromResource(resource);
    }
    // The test for an empty name keeps a nameless sender from matching a chatbot name that is not
    // set.
    if (!msg_sender_name.empty() && msg_sender_name == chat.allianceChatbotName) {
        isChatbot = true;
        override_avatar = Advisor::GetImage("mission_intel_bot");
    }
    const ChatRoom::Translation* translation = chat.translationOf(message);
    // Messages under the player's own chat id are left out. When the original is being shown, the
    // body is still set to the translation here and swapped for the original further down, so that
    // swap has to stay after this block.
    if (translation && msg_chatid != myChatId && room) {
        const std::optional<bool> original = room->isShowingOriginal(msg_id);
        translated_msg = original.value_or(false)
                             ? "(" + localize("builddetailheader_title_1") + ")"
                             : UlvChatUtils::get_translated_from_msg("chat_" + translation->sourceLang + "_language");
        // The row shows the translation in place of the text, until the player asks for the original.
        body = translation->text;
    }

    timeval = NumberFormatter::timeSince(message.time, UlvChatUtils::ChatTime());
    timestamp = message.time;
    vipLevel = numberPart(resource, CHAT_RESOURCE_VIP);
    // Holds a display value rather than a flag; showVip passes it on as it is and compares it with
    // "inline-block".
    vipAttribute = vipLevel != 0 && GameFeatureCohort::isActive("LegacyVipFeature") ? "inline-block" : "none";
    // Must come before initTitles, which adds to this set and may turn kingAttribute on. Assigned
    // afterwards, these two lines would throw away what the titles contributed.
    rulerBuffs = getRulerIcons(resource);
    kingAttribute = rulerBuffs.empty() ? "none" : "inline-block";
    // Either sign is enough: the same chat id, or the message's own flag. The empty check matters
    // because both ids are empty when neither is known, and they would then compare equal.
    msg_owner = !msg_chatid.empty() && msg_chatid == myChatId ? "user" : (message.own ? "user" : "other");
    // Needs msg_owner to be set already, since the title classes depend on the row's side.
    initTitles(resource, senderProvince ? static_cast<int>(*senderProvince) : homeProvince());
    if (isOwn())
        translated_msg.clear();

    if (room) {
        // The spinner needs three things: a noted send time, a message with exactly that time, and
        // the message still pending.
        show_loading = room->last_sent_msg_time != 0 && room->last_sent_msg_time == message.time && message.pending;
        // Any row built for this room uses up the mark, whether it matched or not, so rows built
        // later get no spinner until a new send time is noted.
        room->last_sent_msg_time = 0;
        if (room->isShowingOriginal(msg_id).value_or(false))
            body = room->getOriginal(msg_id);
    }
    // A shared report shows as one only where it opens: in the alliance's room, once the game server has it. Until
    // then, and anywhere else, the line shows as it was written.
    msg_body = body;
    if (room && room->roomType == ChatConstants::CHAT_ROOM_TYPE_ALLIANCE) {
        const UlvChatUtils::CustomFormat shared = UlvChatUtils::ProcessMsgForCustomFormat(body);
        // An empty answer counts as "does not open", which leaves the text as it was written.
        if (shared.report_id && chat.sharedReportOpens(*shared.report_id, room->roomJid, msg_id).value_or(false))
            msg_body = chat.sharedReportLine(*shared.report_id, shared.text);
    }
    // Done last so that localised, translated, original and report texts all pass through the same
    // line limit.
    msg_body = boundedLines(msg_body);

    const bool kingdomRoom = room && room->roomType == ChatConstants::CHAT_ROOM_TYPE_GAME;
    // Only the kingdom's room marks foreigners. A sender from province 12 is foreign to a player
    // at home in 7, but the same sender in an alliance room is not.
    otherProvince = kingdomRoom && senderProvince && static_cast<int>(*senderProvince) != homeProvince();
    flagProvince = {};
    if (otherProvince) {
        flagProvince.province_id = static_cast<int>(*senderProvince);
        // Asked for foreign senders only, so enemyProvince implies otherProvince and a valid
        // flagProvince. The flag's team value is its exact opposite.
        enemyProvince = GameEvents::isAgainst(homeProvince(), flagProvince.province_id);
        flagProvince.team = !enemyProvince;
    }
    tournament_title_id = numberPart(resource, CHAT_TOURNAMENT_TITLE);
    adornment_index = numberPart(resource, ADORNMENT);
    text_color = rml_interface->getColorForCommand(message);
    isAdminMessage = taggedName == kSystem && nickname == kSystem;
}

// Fills two parallel lists with one slot per title row. A slot whose first class is "none" is
// hidden, and all slots start that way, so an early return or a skipped title needs no clean-up.
void UlvMsgCellData::initTitles(const std::string& resource, int senderProvince) {
    const std::string side = isOwn() ? "r" : "l";
    titleTexts.assign(kMaxTitles, "");
    titleAttributes.assign(kMaxTitles, {"none"});
    const std::string value = part(resource, CHAT_RESOURCE_TITLE);
    // Counts the entries in the raw value, so it can be larger than the number of titles shown
    // after the cuts below.
    num_titles = SenderDetails::CountTitleEntries(value);
    if (num_titles == 0)
        return;
    std::vector<SenderDetails::Title> titles = SenderDetails::ParseTitles(value, senderProvince);
    // Drops the other titles before the loop, so their ruler icons are not added either.
    if (!GameFeatureCohort::isActive("TopThreeTitlesFeature") && titles.size() > 1)
        titles.resize(1);
    for (std::size_t n = 0; n < titles.size() && n < kMaxTitles; ++n) {
        const WonderBuff* title = WonderBuff::Get(titles[n].title_id);
        // The slot stays hidden and later titles do not move up: if the first of three is unknown,
        // rows 2 and 3 show and row 1 stays empty.
        if (!titles[n].title_id || !title)
            continue;
        std::vector<std::string> classes = {"province_name_" + side};
        switch (title->getClassification()) {
        case WonderBuff::Classification::kClassificationPositive: classes.push_back("player_good_title"); break;
        case WonderBuff::Classification::kClassificationNegative: classes.push_back("player_bad_title"); break;
        // A theme without a neutral class shows neutral titles in the good title's style.
        case WonderBuff::Classification::kClassificationNeutral:
            classes.push_back(ChatThemeVariant::neutral_title_class.empty()
                                  ? std::string("player_good_title")
                                  : std::string(ChatThemeVariant::neutral_title_class));
            break;
        }
        titleAttributes[n] = classes;
        const RulerBuff ruler = getRulerFromBuff(*title);
        titleTexts[n] = localize(title->rank_title());
        const std::optional<std::string> province = Province::getProvinceName(titles[n].province_id);
        // The rank title set above remains when the province has no name, and for emperors and
        // dukes. Other titles are replaced by the form that names the province.
        if (province && !province->empty() && ruler != RulerBuff::BUFF_RULER_EMPEROR &&
            ruler != RulerBuff::BUFF_RULER_DUKE)
            titleTexts[n] = localize(title->title(), {{"province_name", *province}});
        // The set may already hold this kind from the sender's icons; inserting it twice still
        // gives one icon.
        if (ruler != RulerBuff::BUFF_RULER_NONE)
            rulerBuffs.insert(ruler);
        // A ruler title whose category is in none of the lists gets here with BUFF_RULER_NONE. It
        // turns the display value on but lights no icon, as showRulerIcons also asks for the kind.
        if (title->ruler())
            kingAttribute = "inline-block";
    }
}

// The lists are tried in order and the first match wins, so a category present in two of them
// takes the earlier kind. Titles that are not a ruler's, or have no category, give
// BUFF_RULER_NONE.
RulerBuff UlvMsgCellData::getRulerFromBuff(const WonderBuff& title) {
    const std::string category = title.category();
    if (!title.ruler() || category.empty())
        return RulerBuff::BUFF_RULER_NONE;
    if (inCategories(category, ProvinceTitle::CATEGORIES_NORMAL))
        return RulerBuff::BUFF_RULER_KING;
    // With the feature off these categories are not rejected outright; they go on to the lists
    // below.
    if (GameFeatureCohort::isActive("TreasureKingdomCategoryFeature") &&
        inCategories(category, ProvinceTitle::CATEGORIES_TREASURE_KINGDOM))
        return RulerBuff::BUFF_RULER_KING;
    if (inCategories(category, ProvinceTitle::CATEGORIES_CONQUEROR))
        return RulerBuff::BUFF_RULER_CONQUEROR;
    if (inCategories(category, ProvinceTitle::CATEGORIES_SUPER_EMPIRE))
        return RulerBuff::BUFF_RULER_EMPEROR;
    if (inCategories(category, ProvinceTitle::CATEGORIES_SUPER_REGIONAL_EMPIRE))
        return RulerBuff::BUFF_RULER_DUKE;
    return RulerBuff::BUFF_RULER_NONE;
}

// Reads the kinds that came with the message itself; initTitles adds those that follow from the
// titles. Being a set, it ignores repeated icons.
std::set<RulerBuff> UlvMsgCellData::getRulerIcons(std::string_view resource) {
    std::set<RulerBuff> rulers;
    for (const SenderDetails::RulerIcon icon : SenderDetails::ParseIcons(part(resource, CHAT_RESOURCE_ICONS))) {
        switch (icon) {
        case SenderDetails::RulerIcon::King: rulers.insert(RulerBuff::BUFF_RULER_KING); break;
        case SenderDetails::RulerIcon::Conqueror: rulers.insert(RulerBuff::BUFF_RULER_CONQUEROR); break;
        case SenderDetails::RulerIcon::Emperor: rulers.insert(RulerBuff::BUFF_RULER_EMPEROR); break;
        case SenderDetails::RulerIcon::Duke: rulers.insert(RulerBuff::BUFF_RULER_DUKE); break;
        }
    }
    return rulers;
}

Markup UlvMsgCellData::bodyMarkup() const {
    return MessageLink::ProcessMessage(msg_body);
}

// The first rule that applies wins: a system message keeps the normal colour, then a command's
// colour beats the invader tint, and the normal colour is the fallback.
std::string UlvMsgCellData::bodyColor() const {
    if (isAdminMessage)
        return std::string(ChatThemeVariant::normal_text_color);
    if (text_color)
        return *text_color;
    return std::string(enemyProvince ? ChatThemeVariant::invader_text_color : ChatThemeVariant::normal_text_color);
}

void UlvMsgCellData::formatCell(int rowIndex, rml::Element& cell) {
    index = rowIndex;
    // The cell may have shown another message: every part of it is set again.
    cell.SetId(rowId);
    const bool own = isOwn();
    showTap(cell);
    showName(cell);
    showRulerIcons(cell);
    showVip(cell);
    showTimeStamp(cell);
    showAvatar(cell);
    showTitles(cell);
    showTranslation(cell, own);
    showBubble(cell, own);
    showPending(cell, own);
    showBody(cell, own);
}

void UlvMsgCellData::showTap(rml::Element& cell) const {
    if (const Ref<rml::Element> tap = cell.GetFirstChild()) {
        tap->SetId(onclickId);
        // The same number that ends rowId, so a row named "msg_7" carries 7 here.
        tap->SetAttribute("data-row", rml_interface->numberOf(msg_id));
    }
}

/// The sender's name, with the home kingdom of a visitor, coloured for a tournament title.
void UlvMsgCellData::showName(rml::Element& cell) const {
    const Ref<rml::Element> name = child(cell, "msg_id5");
    std::string shownName = taggedName;
    // For a sender from province 12 the name reads "#12 " followed by the tagged name. The change
    // is made on a copy, so redrawing does not add the prefix twice.
    if (otherProvince)
        shownName = "#" + std::to_string(flagProvince.province_id) + " " + shownName;
    if (name)
        name->SetInnerText(shownName);
    const bool tournament = GameFeatureCohort::isActive("TournamentTitleFeature") && tournament_title_id > 0;
    setHidden(child(cell, "msg_id_tourn"), !tournament);
    if (name) {
        // Without a tournament title the property is removed rather than set, so the stylesheet's
        // colour returns in a cell that was tinted before.
        if (tournament)
            name->SetProperty("color", std::string(ChatThemeVariant::tournament_text_color));
        else
            name->RemoveProperty("color");
    }
}

void UlvMsgCellData::showRulerIcons(rml::Element& cell) const {
    // The first value is both the id of the icon's element and the name by which the theme finds
    // its image, so it cannot be renamed on one side alone.
    const std::pair<std::string_view, RulerBuff> rulers[] = {{"emperor", RulerBuff::BUFF_RULER_EMPEROR},
                                                             {"king", RulerBuff::BUFF_RULER_KING},
                                                             {"duke", RulerBuff::BUFF_RULER_DUKE},
                                                             {"conqueror", RulerBuff::BUFF_RULER_CONQUEROR}};
    for (const auto& [id, kind] : rulers) {
        if (const Ref<rml::Element> icon = child(cell, id)) {
            icon->SetAttribute("src", std::string(ChatThemeVariant::GetRulerImage(id)));
            // All four icons share one display value; the set decides which of them use it.
            setDisplay(icon, rulerBuffs.contains(kind) ? kingAttribute : "none");
        }
    }
}

void UlvMsgCellData::showVip(rml::Element& cell) const {
    if (const Ref<rml::Element> vip = child(cell, "vip")) {
        setDisplay(vip, vipAttribute);
        // Clears the component left by an earlier message, which would otherwise remain beside the
        // new one or on a row without VIP.
        vip->RemoveAllChildren();
        if (vipAttribute == "inline-block")
            SyncedUserVip::attachAndUpdateVIPComponent(*vip, vipLevel, true);
    }
}

/// How long ago the message was sent; hidden past the cap where chat times are removed.
void UlvMsgCellData::showTimeStamp(rml::Element& cell) const {
    if (const Ref<rml::Element> value = child(cell, "msg_id_val1")) {
        const double cap = SheetConstants::GetNumber("MISC", "CHAT_TIME_TEXT_CAP", kDefaultTimeCap);
        // The comparison is strict: with the default cap, an age of 129600 still shows and 129601
        // is hidden. With the feature off, times show at any age.
        const bool hideTime =
            GameFeatureCohort::isActive("RemoveChatTimes") && UlvChatUtils::ChatTime() - timestamp > cap;
        value->SetClass("hide", hideTime);
        if (const Ref<rml::Element> time = value->GetFirstChild()) {
            time->SetId(timeId);
            // Told afresh: the timer that refreshes the times only reaches the rows drawn.
            time->SetInnerText(NumberFormatter::timeSince(timestamp, UlvChatUtils::ChatTime()));
        }
    }
}

void UlvMsgCellData::showAvatar(rml::Element& cell) const {
    if (const Ref<rml::Element> avatar = child(cell, "msg_id10")) {
        // Empty when the chat id is no number, and passed on that way.
        const std::optional<double> chatId = Value(msg_chatid).optionalNumber();
        // Comes before the override, so an enemy sender gets the enemy form of the portrait even
        // if a custom picture is set. Avatar 1 stands in when the sender gave none.
        if (enemyProvince)
            avatar->SetInnerRML(
                ProfileImages::getImageRML(avatar_id.value_or(1), adornment_index, true, false, chatId));
        else if (override_avatar)
            avatar->SetInnerRML(ProfileImages::setCustomProfile(*override_avatar));
        else
            avatar->SetInnerRML(
                ProfileImages::getImageRML(avatar_id.value_or(1), adornment_index, false, false, chatId));
    }
}

void UlvMsgCellData::showTitles(rml::Element& cell) const {
    for (int n = 0; n < kMaxTitles; ++n) {
        // Slots count from 0 but the element ids from 1, so slot 0 fills "title_id_1" and
        // "title_id_1_txt".
        const std::string id = "title_id_" + std::to_string(n + 1);
        const Ref<rml::Element> row = child(cell, id);
        const Ref<rml::Element> text = child(cell, id + "_txt");
        const std::vector<std::string>& classes = titleAttributes[static_cast<std::size_t>(n)];
        const bool shown = !classes.empty() && classes.front() != "none";
        if (row) {
            // Replaces the whole class list, so a good or bad style from the cell's last message
            // cannot linger.
            row->SetClassNames(shown ? strings::join(classes, " ") : std::string());
            setDisplay(row, shown ? "inline-block" : "none");
        }
        if (text)
            text->SetInnerText(shown ? titleTexts[static_cast<std::size_t>(n)] : std::string());
    }
}

/// The line that names the language a message was translated from, and the button that toggles the original.
void UlvMsgCellData::showTranslation(rml::Element& cell, bool own) const {
    // Own and system messages never show the line, even if translated_msg holds text.
    const bool shown = !translated_msg.empty() && !own && !isAdminMessage;
    setDisplay(child(cell, "translated_msg"), shown ? "block" : "none");
    if (const Ref<rml::Element> line = child(cell, "translated_msg_txt"))
        line->SetInnerText(shown ? translated_msg : std::string());
    if (const Ref<rml::Element> toggle = child(cell, "translate_button")) {
        setDisplay(toggle, shown ? "block" : "none");
        // The id is blanked on a hidden button, so a reused cell does not keep the id of another
        // message's button.
        if (const Ref<rml::Element> face = toggle->GetFirstChild())
            face->SetId(shown ? translated_button_id : std::string());
    }
}

/// The bubble and its frame: on the player's side or the other's, and tinted for invaders, rulers of a great
/// wonder, the alliance's chatbot and the system's warning.
void UlvMsgCellData::showBubble(rml::Element& cell, bool own) const {
    const Ref<rml::Element> bubble = child(cell, "msg_id1");
    const bool superWonder =
        rulerBuffs.contains(RulerBuff::BUFF_RULER_EMPEROR) || rulerBuffs.contains(RulerBuff::BUFF_RULER_DUKE);
    const std::string side = own ? "r" : "l";
    // An invader's look beats the great wonder's, which beats the plain one. The wonder name here
    // is the left one; the call below swaps in the right one for the player's own row, so an own
    // emperor gets "content_r_super_wonder".
    const std::string bubbleClass = enemyProvince ? "content_invader_" + side
                                    : superWonder ? "content_l_super_wonder"
                                                  : "content_" + side;
    chooseClass(bubble,
                {"content_invader_l", "content_l_super_wonder", "content_l", "content_invader_r",
                 "content_r_super_wonder", "content_r"},
                own && superWonder && !enemyProvince ? "content_r_super_wonder" : bubbleClass);
    if (bubble) {
        // These two are set apart from chooseClass because they are added on top of the bubble's
        // class instead of replacing it.
        bubble->SetClass("content_alliance_chatbot_l", isChatbot && !own);
        bubble->SetClass("welcome_cell_tint", isAdminMessage && msg_id == ChatConstants::CHAT_MESSAGE_SYSTEM_WARNING);
    }
    chooseClass(child(cell, "msg_id2"), {"celltop_l", "celltop_r"}, own ? "celltop_r" : "celltop_l");
    if (const Ref<rml::Element> top = child(cell, "msg_id3"))
        top->SetClass("celltop_l2", !own);
    chooseClass(child(cell, "msg_id7"), {"middle_img_l", "middle_img_r"}, own ? "middle_img_r" : "middle_img_l");
    chooseClass(child(cell, "msg_id8"), {"timeall_l", "timeall_r"}, own ? "timeall_r" : "timeall_l");
    chooseClass(child(cell, "msg_id9"), {"time_l", "time_r"}, own ? "time_r" : "time_l");
    chooseClass(child(cell, "avatar_container"), {"img_l", "img_r"}, own ? "img_r" : "img_l");
    setDisplay(child(cell, "msg_id11"), isChatbot && !own ? "block" : "none");
}

/// A spinner on the player's own message until the server has it.
void UlvMsgCellData::showPending(rml::Element& cell, bool own) const {
    if (const Ref<rml::Element> spinner = child(cell, "loading_spinner")) {
        if (own && show_loading) {
            setDisplay(spinner, "block");
            LoadingSpinnerManager::showSpinnerOn(spinner, rowId);
        } else {
            // Runs for every row that is not waiting, including those that never had a spinner,
            // because the cell may have shown one before. The spinner is keyed by rowId, the same
            // key used to add it.
            LoadingSpinnerManager::removeSpinnerOn(spinner, rowId);
            setDisplay(spinner, "none");
        }
    }
}

void UlvMsgCellData::showBody(rml::Element& cell, bool own) const {
    if (const Ref<rml::Element> box = child(cell, "msg_id7")) {
        if (const Ref<rml::Element> text = box->GetFirstChild()) {
            text->SetId(bodyId);
            const std::string base = own ? "chat_text_r" : "chat_text_l";
            // A system message on the left gets "chat_text_l_admin". The class names are replaced
            // as a whole, so the suffix does not survive into the next message.
            text->SetClassNames(isAdminMessage ? base + "_admin" : base);
            text->SetProperty("color", bodyColor());
            // Set as markup so that links become spans, unlike the names and titles, which go in
            // as plain text. The body therefore has to come from bodyMarkup, which escapes it, and
            // not straight from msg_body.
            text->SetInnerRML(bodyMarkup());
        }
    }
}

} // namespace veldrane
