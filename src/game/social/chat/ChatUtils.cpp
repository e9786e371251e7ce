/*
 * Turns chat data into what the chat's screens show and decides which tab, scene or page comes
 * next. Names, tags and avatars are read from a sender's resource string through one lookup, which
 * the formatting helpers and the invitation rows share. The tab functions map between tab names
 * and the room jids that the ChatController holds, where an empty jid means that the tab has no
 * room. The module keeps no state of its own: its functions ask the controller, the feature
 * switches and the player's context anew on each call.
 */
#include "game/social/chat/ChatUtils.h"

#include "base/Log.h"
#include "framework/chat/ChatConnection.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/alliance/AllianceGroup.h"
#include "game/app/GlobalsVariant.h"
#include "game/app/PlayerContext.h"
#include "game/city/Empire.h"
#include "game/hud/GameAppDelegate.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/social/chat/Advisor.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/ContactsController.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/chat/SenderDetails.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/chat/rows/UlvMsgTableView.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/social/profile/ProfileVariant.h"
#include "platform/app/Clock.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Element.h"

#include <fmt/core.h>

namespace veldrane::UlvChatUtils {

namespace {

using namespace UlvChatConstants;

ChatController& controller() {
    return ChatController::GetInstance();
}

// Gives 0 without a current empire, which viewProfile then compares with the other player's id.
int ownIsolation() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->isolation_id() : 0;
}

// A resource without a name gives an empty string, so the callers need no check of their own.
std::string nameOf(std::string_view resource) {
    return GetPartFromResource(resource, ChatConstants::CHAT_RESOURCE_NAME).value_or("");
}

/// The invitations' own tagged name: the tag in brackets when it is longer than one character.
std::string invitationName(const Value& tag, std::string_view name) {
    const std::string text = tag.text();
    return text.size() > 1 ? fmt::format("[{}] {}", text, name) : std::string(name);
}

/// A line of an invitation's text, as it stands.
Markup plainLine(std::string_view text) {
    return markup("<h3 class='min_font_size'><span class='light_text'>{}</span></h3>", text);
}

Markup line(std::string_view key, const Value& values) {
    return plainLine(localize(key, values));
}

// Missing values fall back to image 1 and adornment 0, and an image below 1 is raised to 1.
Markup avatarOf(const Value& image, const Value& adornment) {
    return ProfileImages::getImageRML(std::max(1, image.integer(1)), adornment.integer(0), false, false);
}

/// The avatar that a chat resource names.
Markup avatarOfResource(std::string_view resource) {
    // Both parts go through GetPartFromResource, so a known contact's current metadata can decide
    // the picture instead of the text in the resource.
    return avatarOf(Value(GetPartFromResource(resource, ChatConstants::CHAT_RESOURCE_IMAGE)),
                    Value(GetPartFromResource(resource, ADORNMENT)));
}

/// A checked number for an element id: digits only.
std::string idNumber(const Value& value) {
    // A value that can't be read as a number gives "0", so the id attribute is still well formed.
    return std::to_string(value.integer64(0));
}

} // namespace

// Reads one part of a sender's resource. With the metadata feature on, the resource serves mainly
// to find the chat id, and the part then comes from the player's own metadata, from the contact
// with that id, or last from the resource itself. Nothing is returned when the resource has no
// readable chat id.
std::optional<std::string> GetPartFromResource(std::string_view resource, std::string_view part) {
    // The system's resource is read directly even with the feature on, since the lookup below
    // would return nothing for a resource without a chat id.
    if (!GameFeatureCohort::isActive("ChatUserMetadataFeature") || resource == ChatConstants::CHAT_SYSTEM_RESOURCE)
        return SenderDetails::ReadPart(resource, part);
    const std::optional<double> chatId =
        SenderDetails::NumberOf(SenderDetails::ReadPart(resource, ChatConstants::CHAT_RESOURCE_CHATID));
    if (!chatId)
        return std::nullopt;
    // The id is already known here, so it is answered before any metadata is asked.
    if (part == ChatConstants::CHAT_RESOURCE_CHATID)
        return Value(*chatId).toString();
    const Value own = controller().getChatUserMetadata();
    // Once the id matches the player's own, the answer is final: a part missing from the metadata
    // gives nothing and doesn't fall back to the resource. The contact branch below keeps the same
    // rule.
    if (own[ChatConstants::CHAT_RESOURCE_CHATID].number(-1) == *chatId) {
        const Value value = own[part];
        return value.isPresent() ? std::optional<std::string>(value.toString()) : std::nullopt;
    }
    // Contacts are looked up by text, so the number is written out in the same form that a request
    // for the chat id returns.
    const std::string chatIdText = Value(*chatId).toString();
    if (const std::optional<ContactsController::Contact> contact = g_contactsController().getContact(chatIdText)) {
        const Value value = contact->metadata[part];
        return value.isPresent() ? std::optional<std::string>(value.toString()) : std::nullopt;
    }
    // Neither the player nor a contact: the text in the resource is all that is known of this
    // sender.
    return SenderDetails::ReadPart(resource, part);
}

// Starts from image 1, which stays when the resource is empty or names no image. An image of 0
// also becomes 1.
int GetAvatarIDFromResource(std::string_view resource) {
    int id = 1;
    if (!resource.empty())
        if (const std::optional<double> image =
                SenderDetails::NumberOf(GetPartFromResource(resource, ChatConstants::CHAT_RESOURCE_IMAGE)))
            id = std::max(1, static_cast<int>(*image));
    // The swap comes after the lower limit, so it is given an id of at least 1, and it applies to
    // the default picture too.
    if (GameFeatureProvince::isActive("ChatAvatarSwapFeature"))
        id = ProfileImages::GetSwappedID(id);
    return id;
}

std::string CreateResourceForMember(const Value& member) {
    if (member["game_id"_k].isAbsent()) {
        // The game id is filled into a copy, so the caller's member table stays as it was. A
        // member that isn't a table starts from an empty map.
        Value filled = member.isTable() ? Value(member.table()->copy()) : Value::map();
        filled.set("game_id", controller().getChatUserInfo()["game_id"_k]);
        return SenderDetails::CreateResourceForMember(filled);
    }
    return SenderDetails::CreateResourceForMember(member);
}

// Drops what stands before the marker when the tag holds exactly one, and keeps the marker itself.
// Writing M for the marker, "12Mabc" becomes "Mabc", while "abc" and "1MaMb" come back unchanged.
std::string HidePremadeTagPrefix(std::string_view tag) {
    const std::size_t first = tag.find(kPremadeTagMarker);
    if (first == std::string_view::npos)
        return std::string(tag);
    // The second search starts behind the whole first marker, so overlapping characters aren't
    // counted as another one.
    const std::size_t second = tag.find(kPremadeTagMarker, first + kPremadeTagMarker.size());
    if (second != std::string_view::npos)
        return std::string(tag);
    return std::string(kPremadeTagMarker) + std::string(tag.substr(first + kPremadeTagMarker.size()));
}

std::string BaseFormatTaggedName(const std::optional<std::string>& tag, std::string_view name) {
    // An absent tag, an empty one and the text "0" all mean no tag, and the name stands alone.
    // Otherwise tag "ABC" and name "Mira" give "[ABC] Mira".
    if (!tag || tag->empty() || *tag == "0")
        return std::string(name);
    return fmt::format("[{}] {}", *tag, name);
}

std::string FormatTaggedName(std::optional<std::string> tag, std::string_view name) {
    if (tag)
        tag = HidePremadeTagPrefix(*tag);
    // The prefix is hidden before the check for an empty tag or "0", so that check sees the tag as
    // it will be shown.
    return BaseFormatTaggedName(tag, name);
}

std::string GetTaggedNameFromResource(std::string_view resource, bool hide_premade_tag_prefix) {
    std::optional<std::string> tag = GetPartFromResource(resource, CHAT_RESOURCE_ALLIANCE);
    // Without the flag the tag is shown just as the lookup returned it, prefix included.
    if (hide_premade_tag_prefix && tag)
        tag = HidePremadeTagPrefix(*tag);
    return BaseFormatTaggedName(tag, nameOf(resource));
}

bool IsSystem(std::string_view /*messageId*/, std::string_view resource) {
    // Only the chat server's own stamp makes a message the system's: an id is whatever its sender chose.
    return resource == ChatConstants::CHAT_SYSTEM_RESOURCE;
}

std::string get_translated_from_msg(std::string_view languageKey) {
    // The language's name is localized first and then set into the sentence, so both are in the
    // player's language.
    return localize("chat_translated_from", {{"language", localize(languageKey)}});
}

std::string LocalizeSystemMsg(std::string_view body) {
    // The body itself serves as the localization key.
    return localize(body);
}

double ChatTime() {
    return platform::Clock::GetInstance().getWallTime();
}

// Splits a shared report's message into the text to show and the report's id. After the prefix,
// "42 Siege" gives the titled text with "Siege" and id 42, and "42" alone gives the untitled text.
// Anything that doesn't fit, such as "4x2 Siege", comes back word for word without an id, as an
// ordinary message.
CustomFormat ProcessMsgForCustomFormat(std::string_view text) {
    if (!text.starts_with(ChatConstants::SHARED_MESSAGE_STR))
        return {std::string(text), std::nullopt};
    const std::string_view rest = text.substr(ChatConstants::SHARED_MESSAGE_STR.size());
    const std::size_t blank = rest.find(' ');
    // Without a blank, find returns npos and substr takes the whole rest as the number.
    const std::string_view number = rest.substr(0, blank);
    // The text comes from another client, so the number is checked before it is converted. Fifteen
    // digits are at most 999999999999999, which fits a 64-bit integer and stays below 2^53. A sign
    // isn't a digit, so negative ids are refused as well.
    if (number.empty() || number.size() > 15 || number.find_first_not_of("0123456789") != std::string_view::npos)
        return {std::string(text), std::nullopt};
    const std::string_view title = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    return {title.empty() ? localize("chat_shared_report") : localize("chat_shared_report_titled", {{"title", title}}),
            Value(number).integer64()};
}

// Writes the form that ProcessMsgForCustomFormat reads, so the two must change together. The blank
// is left out with an empty title. An id is read back only if it isn't negative and has at most
// fifteen digits.
std::string SharedReportBody(std::int64_t reportId, std::string_view title) {
    return title.empty() ? fmt::format("{}{}", ChatConstants::SHARED_MESSAGE_STR, reportId)
                         : fmt::format("{}{} {}", ChatConstants::SHARED_MESSAGE_STR, reportId, title);
}

std::string GetBaseRoomName() {
    return std::string(BaseChatRoomName);
}

std::string GetCustomRoomName() {
    return std::string(CustomChatRoomName);
}

std::vector<Tab> GetTabList() {
    std::vector<Tab> tabs = {{GetBaseRoomName(), "chat_kingdom"}, {std::string(AllianceChatRoomName), "chat_alliance"}};
    // The group's tab is listed only while its feature is on, so the custom tab is third or fourth
    // in the list. Code that needs a certain tab should go by its name, not its index.
    if (GameFeatureProvince::isActive("AllianceGroupFeature")) {
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        tabs.push_back({std::string(AllianceGroupChatRoomName),
                        group && !group->tag().empty() ? group->tag() : std::string("chat_alliancegroup")});
    }
    tabs.push_back({GetCustomRoomName(), "chat_custom"});
    return tabs;
}

std::optional<std::string> GetTabForJid(std::string_view jid) {
    ChatController& chat = controller();
    // Must come first: a tab without a room has an empty jid too, so an empty argument would
    // otherwise match such a tab.
    if (jid.empty())
        return std::nullopt;
    if (jid == chat.baseTabJid())
        return GetBaseRoomName();
    if (jid == chat.customTabJid())
        return GetCustomRoomName();
    if (jid == chat.allianceTabJid())
        return std::string(AllianceChatRoomName);
    if (jid == chat.allianceGroupTabJid())
        return std::string(AllianceGroupChatRoomName);
    return std::nullopt;
}

// The reverse of GetTabForJid. An unknown tab name gives the base tab's jid, and the result is
// empty when the chosen tab has no room.
std::string GetJidForTab(std::string_view tab) {
    ChatController& chat = controller();
    if (tab == AllianceChatRoomName)
        return chat.allianceTabJid();
    if (tab == AllianceGroupChatRoomName)
        return chat.allianceGroupTabJid();
    if (tab == CustomChatRoomName)
        return chat.customTabJid();
    return chat.baseTabJid();
}

bool SelectFromCurrentTab(ChatScene& top_chat_bar, bool quietly) {
    ChatController& chat = controller();
    // In the tab bar's order; the tab is chosen by its name, since the group's tab may be left out of the bar.
    const std::pair<const std::string*, std::string_view> tabs[] = {
        {&chat.baseTabJid(), BaseChatRoomName},
        {&chat.allianceTabJid(), AllianceChatRoomName},
        {&chat.allianceGroupTabJid(), AllianceGroupChatRoomName},
        {&chat.customTabJid(), CustomChatRoomName}};
    // The first tab whose jid is the current one decides, and the result is then whatever
    // selectTab reports. False also means that the current room belongs to none of the four tabs.
    for (const auto& [jid, tab] : tabs)
        if (chat.currentTab() == *jid)
            return top_chat_bar.selectTab(tab, quietly);
    return false;
}

std::optional<std::string> CurrentTabName() {
    return GetTabForJid(controller().currentTab());
}

// Builds one handler for each tab name, the group's tab included even when its feature is off. The
// handlers look up the scene, the jids and the names when they run, not when the map is built, so
// the map can be kept while rooms or scenes change.
std::map<std::string, std::function<void()>, std::less<>> GetTabChangeHandlers() {
    std::map<std::string, std::function<void()>, std::less<>> handlers;
    const auto roomPage = [](std::string_view tab, std::string_view jid, Value params, std::string_view none) {
        const Ref<ChatScene> scene = ChatScene::GetChatScene();
        if (!scene)
            return;
        // No room for this tab: the page that explains this is shown instead, and the parameters
        // go unused.
        if (jid.empty()) {
            scene->pushRootDocument(none);
            return;
        }
        // The room page is the same document for all four tabs, so the tab's name goes along to
        // tell them apart.
        params.set("tab", std::string(tab));
        scene->pushRootDocument("chat_room.rml", params);
    };
    handlers[GetBaseRoomName()] = [roomPage] {
        roomPage(BaseChatRoomName, controller().baseTabJid(), {{"name", localize("chat_kingdom")}},
                 "chat_nokingdom.rml");
    };
    handlers[std::string(AllianceChatRoomName)] = [roomPage] {
        const Value alliance = PlayerContext::alliance();
        const bool has = alliance.isPresent();
        roomPage(AllianceChatRoomName, controller().allianceTabJid(),
                 {{"name", has ? alliance["name"_k].text("Alliance") : std::string("Alliance")},
                  {"chatbot_name", has ? alliance["chatbot_name"_k].text() : std::string()}},
                 "chat_noalliance.rml");
        // The overlay is attached after the room page was pushed, and only if the alliance has a
        // room, so it doesn't appear over the page for players without one. The scene is fetched
        // again because roomPage may have found none.
        if (!controller().allianceTabJid().empty() && GameFeatureProvince::isActive("AllianceLoyaltyChat"))
            if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
                scene->attachLoyaltyOverlay();
    };
    handlers[std::string(AllianceGroupChatRoomName)] = [roomPage] {
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        roomPage(AllianceGroupChatRoomName, controller().allianceGroupTabJid(),
                 {{"name", group && !group->name().empty() ? group->name() : std::string("AllianceGroup")}},
                 "chat_noalliancegroup.rml");
    };
    handlers[GetCustomRoomName()] = [roomPage] {
        roomPage(CustomChatRoomName, controller().customTabJid(), {{"name", localize("chat_custom")}},
                 "chat_nocustom.rml");
    };
    return handlers;
}

std::optional<int> ChatBarForcePageOnChatWidgetClosed() {
    // A current room that belongs to a tab needs no forced page. Otherwise the result is 2 for a
    // player in an alliance and 1 for one without.
    if (GetTabForJid(controller().currentTab()))
        return std::nullopt;
    return PlayerContext::hasAlliance() ? 2 : 1;
}

bool ChatBarShowNoMessagesForTab(std::string_view tab) {
    ChatController& chat = controller();
    // The alliance and group tabs depend on their room alone: the notice shows while they have
    // none but the base room is already known. Messages aren't counted for them.
    if (tab == AllianceChatRoomName)
        return chat.allianceTabJid().empty() && !chat.baseTabJid().empty();
    if (tab == AllianceGroupChatRoomName)
        return chat.allianceGroupTabJid().empty() && !chat.baseTabJid().empty();
    const ChatRoom* room = chat.getRoomByJid(chat.baseTabJid());
    // A room that isn't there yet, or has no source, counts as one without messages.
    return !room || !room->source || room->source->messages().empty();
}

// Sets the notices of the alliance or group tab by whether the player belongs to one. The other
// tabs are left untouched, and an element that the document lacks is skipped.
void ChatBarUpdateNoMessageElementsForTab(rml::Element& parent, std::string_view tab) {
    if (tab != AllianceChatRoomName && tab != AllianceGroupChatRoomName)
        return;
    const bool has = tab == AllianceChatRoomName ? PlayerContext::hasAlliance() : AllianceGroup::Current() != nullptr;
    const std::string key =
        tab == AllianceChatRoomName ? "chat_compact_alliance_nochats" : "chat_compact_alliance_groups_nochats";
    const Ref<rml::Element> none = parent.GetElementById("chat_nochats_no_" + std::string(tab));
    const Ref<rml::Element> empty = parent.GetElementById("chat_nochats_" + std::string(tab));
    // The two elements get the same classes in opposite order, so just one of them is shown at a
    // time.
    if (none)
        none->SwitchClass(has ? "chat_nochats_frame_shown" : "chat_nochats_frame_hidden",
                          has ? "chat_nochats_frame_hidden" : "chat_nochats_frame_shown");
    if (empty)
        empty->SwitchClass(has ? "chat_nochats_frame_hidden" : "chat_nochats_frame_shown",
                           has ? "chat_nochats_frame_shown" : "chat_nochats_frame_hidden");
    // The texts below are only for members. They go into the first child of the base notice and of
    // this tab's own.
    if (!has)
        return;
    if (const Ref<rml::Element> base = parent.GetElementById("chat_nochats_base"))
        if (const Ref<rml::Element> first = base->GetFirstChild())
            first->SetInnerText(localize(key));
    if (empty)
        if (const Ref<rml::Element> first = empty->GetFirstChild())
            first->SetInnerText(localize(key));
}

void OnChatBeginScene() {
    g_appDelegate().hideAllOverlays();
}

void OnChatEndScene() {}

void AddInitialRMLInterfaces() {
    ChatRMLInterfaceManager& manager = g_rmlInterfaceManager();
    for (const std::string_view tab :
         {BaseChatRoomName, AllianceChatRoomName, AllianceGroupChatRoomName, CustomChatRoomName})
        if (!manager.getInterface(tab))
            manager.addRMLInterface(std::string(tab), make<ChatRMLInterface>(std::string(tab)));
}

// Tells which scene the chat should return to when it closes. No active scene gives "City", and
// nothing is returned when the chat is itself the active scene.
std::optional<std::string> GetLastScene(const std::optional<std::string>& activeScene) {
    if (!activeScene)
        return std::string("City");
    if (*activeScene == kChatSceneName)
        return std::nullopt;
    const Ref<SceneBase> scene = SceneManager::GetInstance().getScene(*activeScene);
    // That scene would itself return to the chat, so keeping it would make the two lead back to
    // each other without end.
    if (scene && scene->last_scene == kChatSceneName)
        return std::string("City");
    return activeScene;
}

std::string RepairLastSceneIfNeeded(const std::string& lastScene) {
    std::string repaired = lastScene;
    const Ref<SceneBase> scene = SceneManager::GetInstance().getScene(repaired);
    // The scene may have been unloaded since its name was stored, so the name alone doesn't prove
    // that it can be returned to.
    if (!scene || !scene->isLoaded()) {
        log::info("Changing ChatScene.last_scene to City since %s it currently not loaded (possibly a memory warning)",
                  repaired);
        repaired = "City";
    }
    // The navigation scene can be loaded and still have no page on its stack, so it needs this
    // second check.
    if (repaired == UINavScene::GetName()) {
        const Ref<UINavScene> nav = UINavScene::GetInstance();
        if (!nav || nav->getStackSize() == 0)
            repaired = "City";
    }
    return repaired;
}

std::string GetDefaultSystemImage() {
    return Advisor::GetImage("chat_avatar_sys");
}

bool CanChatSceneSwipe() {
    return !PlayerContext::tutorialLeads();
}

Ref<UlvMsgTableView> BuildMsgTableView(ChatRMLInterface& rmlInterface) {
    return UlvMsgTableView::Create(rmlInterface);
}

Ref<UlvMsgCellData> BuildMsgCellData(ChatRMLInterface& rmlInterface, ChatRoom* room, const chat::ChatMessage& msg) {
    return make<UlvMsgCellData>(rmlInterface, room, msg);
}

void ShowChatUsingCurrentTab() {
    // The mail popup is closed before the chat opens. If the current room belongs to no tab, Open
    // is given no tab name.
    MailData::GetInstance().closeMessagePopup();
    ChatScene::Open(CurrentTabName());
}

void PushChatDocument(std::string_view name, const Value& data) {
    // Does nothing while there is no chat scene.
    if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
        scene->pushDocument(name, data);
}

bool CanEditWelcomeMessage(const ChatRoom& room) {
    return room.roomType == ChatConstants::CHAT_ROOM_TYPE_ALLIANCE &&
           (room.affiliation == ChatConstants::PHP_ROOM_AFFILIATION_OWNER ||
            room.affiliation == ChatConstants::PHP_ROOM_AFFILIATION_ADMIN);
}

bool ShowSectionForRoom(const ChatRoom& room, RoomSection section) {
    // Goes by the jid of the player's own alliance room, not by the room's type. Every other
    // section, and the banned list of other rooms, is shown.
    if (section == RoomSection::SectionBanned && room.roomJid == controller().allianceTabJid())
        return false;
    return true;
}

Markup GetAvatarRML(const Value& member) {
    if (!member.isTable())
        return {};
    // This member has the same picture as GetDefaultSystemImage, and its image and adornment
    // indices are ignored.
    if (member["is_ilvara"_k].truthy())
        return ProfileImages::setCustomProfile(Advisor::GetImage("chat_avatar_sys"));
    return ProfileImages::getImageRML(member["image_index"_k].integer(1), member["adornment_index"_k].integer(0), false,
                                      false);
}

bool IsPrivateChatRoomEnabled() {
    return GameFeatureProvince::isActive(PrivateChatRoomFeature);
}

bool IsPublicChatRoomEnabled() {
    return GameFeatureProvince::isActive(PublicChatRoomFeature);
}

bool IsValidPlayerName(std::string_view username) {
    // The prefix makes a name invalid wherever it stands, not just at the start.
    return username.find(GlobalsVariant::kEmpireNamePrefix) == std::string_view::npos;
}

// Asks the player to choose a proper name and then starts the use of a rename item. The callback
// is handed to that use, so it doesn't run if the popup ends in another way or neither item
// exists.
void CreateValidName(std::function<void()> callback) {
    input::SoftKeyboard::GetInstance().hide();
    CommonPopups::Message({
        .title = localize("chat_create_name_title"),
        .description = localize("chat_create_name_desc"),
        .buttons = {{.text = "btn_ok"}},
        .nolocalize = true,
        .callback =
            [callback = std::move(callback)](int index) {
                // Only the popup's single button, index 0, goes on.
                if (index != 0)
                    return;
                // Two items can rename a profile, and the second is tried only when the first
                // isn't in the catalogue.
                const FavorItem* item = FavorItem::GetByUID("pi_rename_profile");
                if (!item)
                    item = FavorItem::GetByUID("pi_ulv_ecr_rename_profile");
                if (!item)
                    return;
                UseData use;
                // An empty std::function would throw when called, so it is wrapped only if the
                // caller gave one.
                if (callback)
                    use.callback = [callback](const Value&) { callback(); };
                use.context.set("nopopup", true);
                ItemUse::requestUse(item->id(), false, std::move(use));
            },
    });
}

bool IsProvinceChatCapped() {
    // The level must be below the limit: with the default of 10, an empire of level 9 is capped
    // and one of level 10 isn't. With the feature off, nobody is.
    return GameFeatureProvince::isActive("ChatProvinceCapFeature") &&
           Empire::getLevel() < SheetConstants::GetNumber("MISC", "PROVINCE_CHAT_CAP_EMPIRE_LEVEL", 10);
}

Markup GetReceivedRoomInviteRML(const Value& data) {
    // The user id stands in both element ids and both data-user attributes. The arguments fill the
    // braces by position, so user, room and user come twice, once for each button.
    const std::string user = idNumber(data["oppose_user_id"_k]);
    const std::string room = data["room_name"_k].text();
    return markup("<div class='tag1'><div class='tagimg'>{}</div></div>"
                  "<div class='tag5'>{}{}</div>"
                  "<div class='tag3 greybtn' id='received_room_invites_{}' aid='chat_pendinginvites_1' "
                  "data-action='acceptRoomInvite' data-room='{}' data-user='{}'>"
                  "<span class='white_text'>{}</span></div>"
                  "<div class='close' aid='chat_pendinginvites_2' id='cancel_received_room_invites_{}' "
                  "data-action='rejectRoomInvite' data-room='{}' data-user='{}'/>"
                  "<div class='chatdiv2'/>",
                  avatarOf(data["image_index"_k], data["adornment_index"_k]),
                  line("room_invitation_room", {{"room_name", room}}),
                  line("room_invitation_from_name",
                       {{"from_name", invitationName(data["alliance_tag"_k], data["oppose_user_name"_k].text())}}),
                  user, room, user, localize("chat_pending_acceptbtn"), user, room, user);
}

Markup GetReceivedInviteRML(const Value& data) {
    const std::string resource = data["nickname"_k].text();
    // The plain name goes into the data-name attributes that the actions read, while the visible
    // line shows the name with its tag.
    const std::string name = nameOf(resource);
    // This number makes the spinner's element id differ from row to row.
    const std::string chatId = idNumber(Value(GetPartFromResource(resource, ChatConstants::CHAT_RESOURCE_CHATID)));
    return markup("<div class='tag1'><div class='tagimg'>{}</div></div>"
                  "<div class='tag2'>{}</div>"
                  "<div class='tag3 greybtn' aid='chat_pendinginvites_1' data-action='acceptInvite' data-name='{}'>"
                  "<img id='loading_spinner_{}' class='contact_spinner'/>{}</div>"
                  "<div class='close' aid='chat_pendinginvites_2' data-action='removeContact' data-name='{}'/>"
                  "<div class='chatdiv2'/>",
                  avatarOfResource(resource), plainLine(GetTaggedNameFromResource(resource, true)), name, chatId,
                  localize("chat_pending_acceptbtn"), name);
}

Markup GetSentRoomInviteRML(const Value& data) {
    // Here the player is the one who invited, so the row names the recipient and offers no button.
    return markup("<div class='tag1'><div class='tagimg'>{}</div></div>"
                  "<div class='tag5 full_width'>{}{}</div>"
                  "<div id='wtf3' class='chatdiv2'/>",
                  avatarOf(data["image_index"_k], data["adornment_index"_k]),
                  line("room_invitation_room", {{"room_name", data["room_name"_k].text()}}),
                  line("room_invitation_to_name",
                       {{"to_name", invitationName(data["alliance_tag"_k], data["oppose_user_name"_k].text())}}));
}

Markup GetSentInviteRML(const Value& data) {
    const std::string resource = data["nickname"_k].text();
    // The cancel button uses the same removeContact action as the close button of a received
    // invitation, again with the untagged name.
    return markup("<div class='tag1'><div class='tagimg'>{}</div></div>"
                  "<div class='tag2'>{}</div>"
                  "<div id='cancel_button_container' class='swipe_container'>"
                  "<div id='cancel_button' class='tag4 greybtn' aid='cancel_button' data-action='removeContact' "
                  "data-name='{}'>{}</div></div>"
                  "<div id='wtf3' class='chatdiv2'/>",
                  avatarOfResource(resource), plainLine(GetTaggedNameFromResource(resource, true)), nameOf(resource),
                  localize("chat_pending_cancelbtn"));
}

void launchMailCompose(std::string_view name) {
    // The chat's navigation scene is closed before the compose window opens, but only when the
    // chat is the active scene.
    if (SceneManager::GetInstance().getActiveSceneName() == kChatSceneName)
        if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
            scene->closeNavScene();
    MailCompose::GetInstance().openMessage({{"recipient", std::string(name)}});
}

void viewProfile(std::string_view name, const Value& isolation_id) {
    // With cross-isolation chat on, players of another isolation have no profile to open here. A
    // missing id reads as -1, which doesn't match the 0 that ownIsolation gives without an empire.
    // With the feature off, the id is ignored.
    if (GameFeatureProvince::isActive("CrossIsoChatFeature") && isolation_id.number(-1) != ownIsolation())
        return;
    if (SceneManager::GetInstance().getActiveSceneName() == kChatSceneName)
        if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
            scene->closeNavScene();
    const Ref<Empire> empire = Empire::current();
    // The player's own name opens the own profile, any other name the public one. Without a
    // current empire, the public profile is used.
    if (empire && empire->getName() == name)
        ProfileVariant::openPlayerProfile({});
    else
        ProfileVariant::openPublicPlayerProfile({{"player_name", std::string(name)}});
}

} // namespace veldrane::UlvChatUtils
