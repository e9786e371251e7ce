#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class ChatRMLInterface;
namespace rml {
class Document;
}

/// The options that open when the player taps a message: joining or inviting to an alliance, going to a coordinate
/// that it names, its links, copying, reporting, translating, the player's options (profile, mail, block), a room
/// moderator's silencing, and a shared report.
class UlvUIChatAdminMenu final : public Object {
public:
    static constexpr std::string_view kDocument = "chat_admin_menu.rml";

    struct Option {
        /// A text key, or with `asWritten` a text that shows as it stands.
        std::string text;
        std::function<void()> action;
        std::string icon;
        bool asWritten = false;
    };

    /// Opens the menu for one message of a room.
    static Ref<UlvUIChatAdminMenu> Open(ChatRMLInterface& rmlInterface, const std::string& senderName,
                                        const std::string& messageId);

    explicit UlvUIChatAdminMenu(Ref<rml::Document> document);

    void setUserInfo(const std::string& name, const std::string& member, const std::string& messageId,
                     const std::optional<std::string>& messageText);
    bool shouldAddViewPlayerButton() const;
    void viewMemberProfile();
    void createRootOptionButtons();
    void addAdminButton(std::string text, std::function<void()> onClick, std::string icon = {});
    void hide();

    void addShowAllianceButton();
    void addCoordinationButton();
    void addLinkButtons();
    void addSharedReportButton();
    void addCopyButton();
    void addReportButton();
    void addTranslationButtons();
    void addShowPlayerOptionButton();
    void addShowAdminButton();
    void viewSharedCombatReport();
    void gotoLocation(int k, int x, int y);
    void joinOrApplyAllianceByTag(const std::string& tag);
    static void responseJoinOrApplyAllianceByTag(const Value& reply);
    void invitePlayerToAlliance(const std::string& name);
    static void responseInvitePlayerToAlliance(const Value& reply);

    /// Shows the options in the document.
    void render();

    std::optional<std::int64_t> report_id;
    std::string memberResource;
    std::string memberName;
    std::optional<std::string> messageText;
    std::string msgID;
    std::string roomJid;
    /// The sender's nickname in the room, by which a moderator silences them.
    std::string memberNick;
    bool isSystem = false;
    bool isChatbot = false;
    bool isSelfSelected = false;
    Ref<rml::Document> document;
    std::vector<Option> adminButtons;
};

} // namespace veldrane
