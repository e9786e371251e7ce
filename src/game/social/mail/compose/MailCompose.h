#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

struct MailMessage;

namespace rml {
class Document;
class Element;
class Event;
} // namespace rml
namespace platform {
class ZRTimer;
}

/// Writes and sends one letter: a new one, a reply, or one to a recipient that the opener fixes. It checks the name
/// and blocks with the server, offers names from the contacts, packs bookmarks as attachments, and sends once.
class MailCompose final : public Singleton<MailCompose> {
public:
    static constexpr std::string_view kDocument = "mail_compose.rml";
    static constexpr std::string_view kToolbar = "mail_footer.rml";
    static constexpr std::string_view kAttachPage = "mail_attach.rml";
    static constexpr int kMaxLineCnt = 50;
    static constexpr double kBubbleBaseWidth = 80;
    static constexpr std::string_view kFocusOrder[] = {"to_field", "subject_field", "body_field"};
    static constexpr double kMailComposeThrottle = 2.0;
    static constexpr double kOpenBlock = 0.2;
    static constexpr std::size_t kShortestName = 3;

    /// What the opener may pass: `callback`, `validate`, `message`, `recipient`, `disabled`, `premade_alliance`.
    void openMessage(const Value& params = {});

    void requestSendAudioWrap();
    bool requestSend();
    bool send();
    bool onBack(std::function<void()> callback = {});
    void closeMessage(bool forced);
    void attach();
    void addAttachment(const Value& bookmark);
    void removeAttachment(const Value& id);
    Value isAttachedById(const Value& id) const;
    Value packAttachments() const;

    void beginEditRecipient();
    void triggerValidation();
    void refreshRecipient();
    void forceFocus();
    void doneButton();
    void prevFocus();
    void nextFocus();
    void handleBodyClick(rml::Event& event);
    void updateContactsForEvent(rml::Event& event);
    void checkLineCnt(rml::Event& event);
    /// The soft keyboard came up or went down: the toolbar rides on it and the body field makes room.
    void resizeForKeyboard(std::string_view notification);
    void selectContact(rml::Event* event, int idx);
    int getContactsCount() const { return static_cast<int>(contacts.size()); }
    void blockedModal() const;
    bool block_checked() const { return _block_checked && _block_recipient == recipient; }
    void onMailSendSuccess(const std::string& name);
    void onMailSendFailure(const std::string& name);

    Ref<rml::Document> getDocument() const { return _document.lock(); }
    void resetDocument();
    void releaseDocument();
    void openToolbar();
    void closeToolBar();
    /// The lines that the field would show for the text, wrapped at its width.
    static int GetLineCnt(rml::Element& field, std::string_view text);

    // The compose's state, as the page and its tests read it.
    std::string recipient;
    bool validate = true;
    bool valid = false;
    bool validated = false;
    std::string lastValidate;
    std::optional<int> contact_idx;
    bool blocked = false;
    bool is_blocking = false;
    std::vector<std::string> disabled;
    std::int64_t parent = 0;
    std::optional<std::int64_t> reply;
    std::vector<Value> attachments;
    int currentFocus = 1;
    bool manualFocus = false;
    bool sendOnce = false;
    bool force_close = false;
    std::string language;
    Value premade_alliance = 0;
    /// The body field's height while the keyboard is down.
    std::string inputHeight = "200pt";
    std::function<bool(const Value&)> callback;
    bool blockCompose = false;
    std::vector<std::string> contacts;
    bool showEnglishPopup = false;

private:
    /// What a block check decides, run on its answer or at once.
    struct BlockDecision {
        std::function<void()> notBlocked;
        std::function<void()> onBlocked;
    };

    /// Ends the touches under way, so that none lands on the page that comes next.
    static void CancelTouches();
    /// Puts the keyboard away and takes the focus off each of the page's fields.
    static void HideKeyboard(const Ref<rml::Document>& document);

    Ref<rml::Element> element(std::string_view id) const;
    void setRecipient(const std::string& name, bool showInField, bool skipConfirmation);
    void confirmRecipient();
    void checkBlock(std::optional<BlockDecision> decision);
    void onBlockAnswer(const std::string& name, const Value& answer);
    void setUpReply(Value record);
    void setBubble(bool validLook);
    void sizeBubble();
    void rebuildContacts();
    void clearContacts();
    void focusField(int index);
    void syncFocus();
    void sendRequest(const Value& record);
    Value outgoing() const;
    bool isDisabled(std::string_view id) const;
    void holdFor(double seconds);
    /// The body field's heights, default, for a reply and with the keyboard up, from the page's height.
    void computeBodyHeights();
    void setBodyHeight(const std::string& height);

    std::string _defaultHeight = "200pt";
    std::string _replyHeight = "45%";
    std::string _keyboardHeight = "30%";

    Weak<rml::Document> _document;
    Weak<rml::Document> _toolbar;
    bool _block_checked = false;
    std::string _block_recipient;
    std::string _blockcheck_requested;
    /// Decisions that wait for the answer of a block check in flight, by name.
    std::map<std::string, std::vector<BlockDecision>> _waiting;
    /// Counts the pages opened, so that an answer meant for one page leaves a later page alone.
    int _openings = 0;
    Ref<platform::ZRTimer> _holdTimer;
    std::vector<Connection> _connections;
};

} // namespace veldrane
