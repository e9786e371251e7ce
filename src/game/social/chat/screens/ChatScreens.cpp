#include "game/social/chat/screens/ChatScreens.h"

#include "framework/chat/ChatConnection.h"
#include "framework/chat/ChatRoom.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/social/chat/AllianceLoyaltyChatUtils.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/ChatSettings.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/chat/rows/UlvMsgTableView.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/social/chat/screens/UIChatBar.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace veldrane::ChatScreens {

namespace {

ChatController& chat() {
    return ChatController::GetInstance();
}

constexpr std::string_view kWelcomePopup = "chat_welcome_popup.rml";
constexpr std::string_view kMembersPage = "chat_room_members.rml";
/// The longest welcome message that the game server keeps, in characters.
constexpr int kWelcomeLength = 300;

/// The type of the rooms that a tab shows; nothing for a tab of no one room type.
std::string_view roomTypeOfTab(std::string_view tab) {
    if (tab == UlvChatUtils::AllianceChatRoomName)
        return ChatConstants::CHAT_ROOM_TYPE_ALLIANCE;
    if (tab == UlvChatUtils::AllianceGroupChatRoomName)
        return ChatConstants::CHAT_ROOM_TYPE_ALLIANCE_GROUP;
    if (tab == UlvChatUtils::BaseChatRoomName)
        return ChatConstants::CHAT_ROOM_TYPE_GAME;
    return {};
}

/// A tab's page that shows again, as the page above it closes, comes up over the chat's bars: they are brought back
/// over it.
class ChatTabPage : public DocumentController {
protected:
    /// Says, in the element "not_connected", why the tab shows no room: the chat is down, or its room has not let the
    /// player in yet.
    void showChatState(std::string_view tab) {
        const std::string_view type = roomTypeOfTab(tab);
        const bool connected = chat().isChatConnected();
        const bool waiting =
            connected && !type.empty() && UlvChatUtils::GetJidForTab(tab).empty() && chat().awaitsRoom(type);
        setVisible("not_connected", !connected || waiting);
        setLocalizedText("not_connected", waiting ? "chat_room_not_joined" : chat::kNotConnectedText);
    }

    /// A sideways swipe over the page moves to the tab beside its own, the next one for a swipe to the left, unless a
    /// lesson leads the player.
    void swipeBetweenTabs() {
        own(document().AddEventListener("dragstart", [this](rml::Event& event) {
            _swipeStart = PointF(event.GetParameter("mouse_x"_k).number(), event.GetParameter("mouse_y"_k).number());
        }));
        own(document().AddEventListener("dragend", [this](rml::Event& event) {
            const std::optional<PointF> start = std::exchange(_swipeStart, std::nullopt);
            if (!start || !UlvChatUtils::CanChatSceneSwipe())
                return;
            const double dx = event.GetParameter("mouse_x"_k).number() - start->x;
            const double dy = event.GetParameter("mouse_y"_k).number() - start->y;
            if (std::abs(dx) < kSwipeDistance || std::abs(dx) < 2 * std::abs(dy))
                return;
            const Ref<ChatScene> scene = ChatScene::GetChatScene();
            if (!scene)
                return;
            const std::vector<UlvChatUtils::Tab> tabs = UlvChatUtils::GetTabList();
            const auto shown = std::ranges::find(tabs, scene->current_tab, &UlvChatUtils::Tab::tab_name);
            if (shown == tabs.end())
                return;
            const auto next = dx < 0 ? std::next(shown) : shown == tabs.begin() ? tabs.end() : std::prev(shown);
            if (next != tabs.end())
                // The page that the swipe began on goes as the other tab's page comes.
                after(0, [scene, tab = next->tab_name] { scene->selectTab(tab); });
        }));
    }

    void raiseBarsOnShow() {
        own(document().AddEventListener("show", [](rml::Event&) {
            if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
                scene->raiseBars();
        }));
    }

private:
    /// How far a finger goes sideways, in the window's points, for a swipe.
    static constexpr double kSwipeDistance = 60;
    std::optional<PointF> _swipeStart;
};

/// The tab bar over the chat's pages, and its way back.
class ChatTopBar final : public DocumentController {
    void onLoad() override {
        for (const std::string_view tab : {UlvChatUtils::BaseChatRoomName, UlvChatUtils::AllianceChatRoomName,
                                           UlvChatUtils::AllianceGroupChatRoomName, UlvChatUtils::CustomChatRoomName})
            onClick("tab_" + std::string(tab), [tab] {
                if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
                    scene->selectTab(tab);
            });
        onClick("chat_close", [] {
            if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
                scene->closeNavScene();
        });
        publish("selectTabAtIndex", [](double position, bool quietly) {
            if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
                scene->selectTabAtIndex(static_cast<int>(position), quietly);
        });
        for (const UlvChatUtils::Tab& tab : UlvChatUtils::GetTabList())
            setLocalizedText("tab_label_" + tab.tab_name, tab.tab_title);
    }
};

/// The input at the chat's foot.
class ChatInput final : public DocumentController {
    void onLoad() override {
        onClick("send_button", [] {
            if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
                scene->sendFromInput();
        });
        // Return in the field sends, as the button does, and the field stays open for the next line. A notice over the
        // chat, such as the one that says why a line did not go, takes the Return first: it closes, and nothing is
        // sent.
        on("input", "textinput", [](rml::Event& event) {
            if (!event.GetParameter("return_key_type"_k).isPresent())
                return;
            event.StopPropagation();
            if (Popup::ReturnPressed())
                return;
            if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
                scene->sendFromInput();
        });
    }
};

/// One room's messages, with the room's welcome message over them.
class ChatRoomPage final : public ChatTabPage {
    void onLoad() override {
        _tab = param("tab").text(std::string(UlvChatUtils::AllianceChatRoomName));
        _interface = g_rmlInterfaceManager().getInterface(_tab);
        if (!_interface) {
            UlvChatUtils::AddInitialRMLInterfaces();
            _interface = g_rmlInterfaceManager().getInterface(_tab);
        }
        publish("getTopTitle", [name = param("name").text()] { return name; });
        publish("getInterface", [this] { return Value(_interface); });
        setText("room_name", param("name").text());
        refreshRoom();
        observe(ChatController::kMessageNotification, [this](const Notification& note) {
            if (note.userInfo["room_jid"_k].text() == _interface->roomJid)
                _interface->messageChanged(note.userInfo["message_id"_k].text());
            showEmpty();
        });
        observe(ChatController::kRoomsChangedNotification, [this](const Notification&) {
            if (jidOfTab() != _interface->roomJid)
                refreshRoom();
            else
                showWelcome();
        });
        observe(ChatController::kBlocksChangedNotification, [this](const Notification&) {
            _interface->rebuild();
            showEmpty();
        });
        observe(ChatController::kOccupantsChangedNotification, [this](const Notification& note) {
            if (note.userInfo["room_jid"_k].text() == _interface->roomJid)
                showMembersCount();
        });
        onClick("chat_msgs", [this](rml::Event& event) { tapped(event); });
        onClick("members_button",
                [this] { UlvChatUtils::PushChatDocument(kMembersPage, {{"room_jid", _interface->roomJid}}); });
        onClick("welcome_edit", [this] {
            Popup::LoadModal(kWelcomePopup, {{"welcome", chat().welcomeMessageOf(_interface->roomJid)}});
        });
        raiseBarsOnShow();
        swipeBetweenTabs();
        onClick("chat_bg", [] { input::SoftKeyboard::GetInstance().hide(); });
    }

    void onUnload() override {
        if (_interface)
            _interface->detach();
    }

    std::string jidOfTab() const { return UlvChatUtils::GetJidForTab(_tab); }

    void refreshRoom() {
        _interface->roomJid = jidOfTab();
        _interface->attach(Ref<rml::Document>(&document()));
        AllianceLoyaltyChatUtils::KeepRoomClear(&document());
        showWelcome();
        showEmpty();
    }

    void showWelcome() {
        const std::string& welcome = chat().welcomeMessageOf(_interface->roomJid);
        const ChatRoom* room = chat().getRoomByJid(_interface->roomJid);
        const bool editable = room && UlvChatUtils::CanEditWelcomeMessage(*room);
        setText("welcome_text", welcome);
        setVisible("welcome", !welcome.empty() || editable);
        setVisible("welcome_edit", editable);
        showMembersCount();
        showChatState(_tab);
    }

    /// How many are in the room now, on the button that lists them.
    void showMembersCount() {
        const ChatRoom* room = chat().getRoomByJid(_interface->roomJid);
        const std::size_t count = room && room->source ? room->source->occupants().size() : 0;
        setVisible("members_button", count > 0);
        setText("members_button", localize("chat_members_button", {{"count", count}}));
    }

    void showEmpty() { setVisible("no_messages", _interface->g_msg_cells.empty() && chat().isChatConnected()); }

    /// A tap on a row: its tap target carries the row's number, which names the message.
    void tapped(rml::Event& event) {
        for (Ref<rml::Element> element = event.GetTargetElement(); element; element = element->GetParentNode()) {
            if (element->GetClassNames().find("translate_button") != std::string::npos) {
                if (const Ref<rml::Element> row = rowOf(element))
                    _interface->getOriginalMessage(_interface->messageIdOfElement(row->GetId()));
                return;
            }
            if (element->HasAttribute("data-row")) {
                const std::string id = _interface->messageIdOfElement(element->GetId());
                for (const Ref<UlvMsgCellData>& cell : _interface->g_msg_cells)
                    if (cell->msg_id == id) {
                        _interface->messageMenu(cell->msg_sender_name, id);
                        return;
                    }
                return;
            }
        }
    }

    static Ref<rml::Element> rowOf(Ref<rml::Element> element) {
        for (; element; element = element->GetParentNode())
            if (element->IsClassSet("chat1"))
                return element;
        return nullptr;
    }

    std::string _tab;
    Ref<ChatRMLInterface> _interface;
};

/// The alliance room's welcome message as its owner or an officer words it.
class WelcomeMessagePopup final : public DocumentController {
    void onLoad() override {
        setAttribute("welcome_field", "maxlength", kWelcomeLength);
        setValue("welcome_field", param("welcome").text());
        onClick("save", [this] {
            const std::string text = getValue("welcome_field");
            close();
            chat().setAllianceWelcomeMessage(text);
        });
        closeOnClick("close");
        on({}, Popup::kBackEvent, [this] { close(); });
    }
};

/// Who is in a room now, by section: its leaders and officers, its members, and those it has banned where the room
/// shows them. A tap on someone opens their profile.
class RoomMembersPage final : public DocumentController {
    void onLoad() override {
        _jid = param("room_jid").text();
        publish("getTopTitle", [] { return localize("chat_members_title"); });
        onClick("members_close", [] {
            if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
                scene->popDocument();
        });
        observe(ChatController::kRoomsChangedNotification, [this](const Notification&) { show(); });
        observe(ChatController::kOccupantsChangedNotification, [this](const Notification& note) {
            if (note.userInfo["room_jid"_k].text() == _jid)
                show();
        });
        show();
    }

    void show() {
        const Ref<rml::Element> list = document().GetElementById("members");
        const ChatRoom* room = chat().getRoomByJid(_jid);
        if (!list)
            return;
        list->RemoveAllChildren();
        if (!room || !room->source)
            return;
        using Section = UlvChatUtils::RoomSection;
        constexpr std::pair<Section, std::string_view> kSections[] = {{Section::SectionAdmins, "chat_members_admins"},
                                                                      {Section::SectionMembers, "chat_members_members"},
                                                                      {Section::SectionBanned, "chat_members_banned"}};
        for (const auto& [section, header] : kSections) {
            if (!UlvChatUtils::ShowSectionForRoom(*room, section))
                continue;
            std::vector<const chat::Occupant*> shown;
            for (const auto& [nick, occupant] : room->source->occupants())
                if (sectionOf(occupant) == section)
                    shown.push_back(&occupant);
            if (shown.empty())
                continue;
            list->AppendChildFromRML(markup("<div class='section'>{}</div>", localize(header)), true);
            for (const chat::Occupant* occupant : shown)
                addRow(*list, *occupant, occupant->nick == room->source->nick());
        }
    }

    static UlvChatUtils::RoomSection sectionOf(const chat::Occupant& occupant) {
        switch (occupant.affiliation) {
        case chat::Affiliation::Owner:
        case chat::Affiliation::Admin: return UlvChatUtils::RoomSection::SectionAdmins;
        case chat::Affiliation::Outcast: return UlvChatUtils::RoomSection::SectionBanned;
        default: return UlvChatUtils::RoomSection::SectionMembers;
        }
    }

    /// The occupant's avatar and tagged name, from the sender details that the chat server last stamped on their
    /// words; one who has said nothing yet shows by nickname, with the first avatar.
    void addRow(rml::Element& list, const chat::Occupant& occupant, bool self) {
        const std::string resource = self ? chat().ownResource() : chat().resourceOfJid(occupant.jid);
        const auto number = [&](std::string_view part) {
            return Value(UlvChatUtils::GetPartFromResource(resource, part).value_or("")).integer(0);
        };
        const Value member = {{"image_index", std::max(1, number(ChatConstants::CHAT_RESOURCE_IMAGE))},
                              {"adornment_index", number(UlvChatConstants::ADORNMENT)}};
        const std::string name =
            resource.empty() ? occupant.nick : UlvChatUtils::GetTaggedNameFromResource(resource, true);
        const std::string_view note = occupant.role == chat::Role::Visitor               ? "chat_members_silenced"
                                      : occupant.affiliation == chat::Affiliation::Owner ? "chat_members_owner"
                                      : occupant.affiliation == chat::Affiliation::Admin ? "chat_members_admin"
                                                                                         : "";
        const std::string id = "member_" + std::to_string(_rows++);
        const Ref<rml::Element> row = list.AppendChildFromRML(
            markup("<div id='{}' class='member_row'><div class='member_avatar'>{}</div>"
                   "<div class='grow'><div class='member_name'>{}</div><div class='muted'>{}</div></div></div>",
                   id, UlvChatUtils::GetAvatarRML(member), name, note.empty() ? std::string() : localize(note)),
            true);
        if (!row)
            return;
        const std::string playerName =
            resource.empty() ? occupant.nick
                             : UlvChatUtils::GetPartFromResource(resource, ChatConstants::CHAT_RESOURCE_NAME)
                                   .value_or(occupant.nick);
        const Value isolation =
            Value(UlvChatUtils::GetPartFromResource(resource, UlvChatConstants::CHAT_RESOURCE_ISOLATION_ID));
        own(row->AddEventListener(
            "click", [playerName, isolation](rml::Event&) { UlvChatUtils::viewProfile(playerName, isolation); }));
    }

    std::string _jid;
    int _rows = 0;
};

/// The page of a tab whose room the player is not in.
class NoRoomPage final : public ChatTabPage {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("chat_title"); });
        showState();
        raiseBarsOnShow();
        swipeBetweenTabs();
        // The room may come a moment later, once the chat server has taken the player in.
        observe(ChatController::kRoomsChangedNotification, [this](const Notification&) {
            showState();
            const Ref<ChatScene> scene = ChatScene::GetChatScene();
            if (scene && scene->getRootDocument().get() == &document() &&
                !UlvChatUtils::GetJidForTab(scene->current_tab).empty())
                after(0, [scene] { scene->selectTab(scene->current_tab); });
        });
    }

    void showState() {
        const Ref<ChatScene> scene = ChatScene::GetChatScene();
        showChatState(scene ? std::string_view(scene->current_tab) : std::string_view());
    }
};

/// The action menu: its options are filled by the menu itself.
class ChatAdminMenuPage final : public DocumentController {
    void onLoad() override { closeOnClick("close_button"); }
};

/// The HUD's chat bar: the last lines of the kingdom's room on its first page, of the alliance's on its second. A
/// sideways swipe turns the page; as the chat closes, the bar turns to the page of the tab that the player left.
class HudChatBar final : public DocumentController {
    void onLoad() override {
        _bar = make<UIChatBar>();
        UIChatBar::SetInstance(_bar);
        own(_bar->onUpdateBadges.connect([this] { refresh(); }));
        own(_bar->onShow.connect([this](bool shown) {
            if (shown)
                document().Show(rml::FocusStyle::None);
            else
                document().Hide();
        }));
        onClick("chat_bar", [this] { openChat(); });
        on("chat_bar", "dragstart",
           [this](rml::Event& event) { _swipeFrom = event.GetParameter("mouse_x"_k).number(); });
        on("chat_bar", "dragend", [this](rml::Event& event) {
            const std::optional<double> from = std::exchange(_swipeFrom, std::nullopt);
            if (!from || std::abs(event.GetParameter("mouse_x"_k).number() - *from) < kSwipeDistance)
                return;
            _page = _page == kKingdomPage ? kAlliancePage : kKingdomPage;
            refresh();
        });
        own(document().AddEventListener("show", [this](rml::Event&) { followChat(); }));
        observe(ChatController::kMessageNotification, [this](const Notification&) { refresh(); });
        observe(ChatController::kRoomsChangedNotification, [this](const Notification&) { refresh(); });
        observe(ChatController::kBlocksChangedNotification, [this](const Notification&) { refresh(); });
        followChat();
    }

    static constexpr int kKingdomPage = 1;
    static constexpr int kAlliancePage = 2;
    /// What the rows call the chat server's notices.
    static constexpr std::string_view kSystemName = "System";
    /// How far a finger goes sideways over the bar, in the window's points, to turn its page.
    static constexpr double kSwipeDistance = 40;

    /// The page of the tab that the chat shows, or the one that the chat names when it shows none of the tabs.
    void followChat() {
        const std::optional<std::string> tab = UlvChatUtils::CurrentTabName();
        const bool alliance =
            tab == UlvChatUtils::AllianceChatRoomName || tab == UlvChatUtils::AllianceGroupChatRoomName;
        _page = UlvChatUtils::ChatBarForcePageOnChatWidgetClosed().value_or(alliance ? kAlliancePage : kKingdomPage);
        refresh();
    }

    std::string_view tabOfPage() const {
        return _page == kAlliancePage ? UlvChatUtils::AllianceChatRoomName : UlvChatUtils::BaseChatRoomName;
    }

    /// The chat opens on the page's room; the alliance's page of a player without one opens the way to join one.
    void openChat() {
        ChatController& controller = chat();
        const std::string jid = UlvChatUtils::GetJidForTab(tabOfPage());
        if (jid.empty()) {
            ChatScene::Open(std::string(tabOfPage()));
            return;
        }
        controller.setActiveRoom(jid);
        UlvChatUtils::ShowChatUsingCurrentTab();
    }

    void refresh() {
        ChatController& controller = chat();
        const std::string_view tab = tabOfPage();
        const ChatRoom* room = controller.getRoomByJid(UlvChatUtils::GetJidForTab(tab));
        std::vector<const chat::ChatMessage*> shown;
        // While the chat is down, its notice takes the place of the oldest line.
        const int lines = UIChatBarVariant::MAX_CHAT_LINE - (controller.isChatConnected() ? 0 : 1);
        if (room && room->source && lines > 0) {
            const auto& messages = room->source->messages();
            for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
                if (!message->own && controller.isBlocked(message->senderJid))
                    continue;
                shown.insert(shown.begin(), &*message);
                if (static_cast<int>(shown.size()) == lines)
                    break;
            }
        }
        for (int line = 0; line < UIChatBarVariant::MAX_CHAT_LINE; ++line) {
            const std::string id = "chat_line_" + std::to_string(line + 1);
            // A line without a message takes no room, so that the bar's text stands in its middle.
            setVisible(id, line < static_cast<int>(shown.size()));
            if (line >= static_cast<int>(shown.size())) {
                setText(id, "");
                continue;
            }
            const chat::ChatMessage& message = *shown[static_cast<std::size_t>(line)];
            setText(id, shownLine(*room, message));
        }
        showNoMessages(tab, shown.empty());
        setImage("chat_bar_dot_1",
                 _page == kKingdomPage ? UIChatBarVariant::getSelectedDotImg() : UIChatBarVariant::getNotSelectedImg());
        setImage("chat_bar_dot_2", _page == kAlliancePage ? UIChatBarVariant::getSelectedDotImg()
                                                          : UIChatBarVariant::getNotSelectedImg());
        int badge = 0;
        for (const auto& [roomJid, entry] : controller.rooms)
            badge += entry.extra_badge_count;
        setVisible("chat_bar_badge", badge > 0);
        setText("chat_bar_badge", badge);
    }

    /// What the page says without lines: the chat is down, the kingdom's room is quiet, or the alliance's frames say
    /// that the player has no alliance or that its room is quiet.
    void showNoMessages(std::string_view tab, bool none) {
        const bool connected = chat().isChatConnected();
        const bool alliancePage = tab == UlvChatUtils::AllianceChatRoomName;
        // The chat's own word on whether the page's room has nothing to show: no alliance room, or a quiet one.
        const bool quiet = UlvChatUtils::ChatBarShowNoMessagesForTab(tab);
        const bool frames = connected && alliancePage && (none || quiet);
        if (frames)
            UlvChatUtils::ChatBarUpdateNoMessageElementsForTab(document(), tab);
        if (!frames)
            for (const std::string_view id : {"chat_nochats_no_alliance", "chat_nochats_alliance"})
                if (const Ref<rml::Element> frame = document().GetElementById(id))
                    frame->SwitchClass("chat_nochats_frame_shown", "chat_nochats_frame_hidden");
        const bool notice = !connected || (!alliancePage && (none || quiet));
        setVisible("chat_bar_empty", notice);
        if (notice)
            setLocalizedText("chat_bar_empty", connected ? "chat_bar_no_messages" : chat::kNotConnectedText);
    }

    /// The sender and the text, as the room's own rows name and word them: the chat server's notices come from the
    /// system and carry a text key.
    static std::string shownLine(const ChatRoom& room, const chat::ChatMessage& message) {
        const std::string resource = chat().resourceOf(message);
        if (UlvChatUtils::IsSystem(message.id, resource))
            return std::string(kSystemName) + ": " + UlvChatUtils::LocalizeSystemMsg(message.body);
        const std::string name =
            resource.empty() ? message.nick : UlvChatUtils::GetTaggedNameFromResource(resource, true);
        return name + ": " + shownBody(room, message);
    }

    /// A shared report shows as one only where it opens, as in the room's own rows.
    static std::string shownBody(const ChatRoom& room, const chat::ChatMessage& message) {
        if (room.roomType != ChatConstants::CHAT_ROOM_TYPE_ALLIANCE)
            return message.body;
        const UlvChatUtils::CustomFormat shared = UlvChatUtils::ProcessMsgForCustomFormat(message.body);
        const bool opens =
            shared.report_id && chat().sharedReportOpens(*shared.report_id, room.roomJid, message.id).value_or(false);
        return opens ? chat().sharedReportLine(*shared.report_id, shared.text) : message.body;
    }

    Ref<UIChatBar> _bar;
    int _page = kKingdomPage;
    std::optional<double> _swipeFrom;
};

/// An announcement's banner: its title and message, texts or text keys of the server's.
class AnnouncementBanner final : public DocumentController {
    void onLoad() override {
        setLocalizedText("banner_title", param("title").text());
        setLocalizedText("banner_message", param("message").text());
        closeOnClick("banner_close");
    }
};

} // namespace

void Register() {
    Documents::Register<ChatTopBar>(ChatScene::kTopBarDocument);
    Documents::Register<ChatInput>(ChatScene::kInputDocument);
    Documents::Register<ChatRoomPage>("chat_room.rml");
    for (const std::string_view page :
         {"chat_noalliance.rml", "chat_noalliancegroup.rml", "chat_nokingdom.rml", "chat_nocustom.rml"})
        Documents::Register<NoRoomPage>(page);
    Documents::Register<ChatAdminMenuPage>("chat_admin_menu.rml");
    Documents::Register<WelcomeMessagePopup>(kWelcomePopup);
    Documents::Register<RoomMembersPage>(kMembersPage);
    Documents::Register<HudChatBar>("hud_chat_bar.rml");
    Documents::Register<AnnouncementBanner>("global_announcement.rml");
}

} // namespace veldrane::ChatScreens
