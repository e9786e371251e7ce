/*
 * Runs the page on which a letter is written, from opening to the server's answer. openMessage
 * clears the old state and applies the opener's parameters; setRecipient then leads to a name
 * check, and a valid name to a block check. requestSend refuses until the letter is acceptable,
 * and send hands it to the opener's callback or to the server, waiting for a block answer if one
 * is due. Answers may come after the recipient or page has changed, so they are matched by name or
 * opening number. While blockCompose is set, neither opening nor the send button works.
 */
#include "game/social/mail/compose/MailCompose.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/LanguageMapping.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailMessage.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QELMail.h"
#include "platform/app/ZRTimer.h"
#include "platform/input/Input.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {

namespace {

// Compared with the server's message as a whole, so the blank at the end belongs to it; without it
// the unknown contact would not be removed.
constexpr std::string_view kNoRecipientAnswer = "failed to find recipient empire ";

Markup inVal(std::string_view key, const Value& values = {}) {
    return markup("<val>{}</val>", localize(key, values));
}

} // namespace

void MailCompose::CancelTouches() {
    input::Input::GetInstance().cancelCursors();
}

void MailCompose::HideKeyboard(const Ref<rml::Document>& document) {
    if (!document)
        return;
    // Each field is told to hide the keyboard, whether or not it has the focus, but only the
    // focused one is blurred.
    for (const std::string_view id : kFocusOrder)
        if (const Ref<rml::Element> field = document->GetElementById(id)) {
            field->HideKeyboard();
            if (field->HasFocus())
                field->Blur();
        }
}

// The page is held weakly, so the result is null once the page has gone as well as when the id is
// unknown. Callers have to check it.
Ref<rml::Element> MailCompose::element(std::string_view id) const {
    const Ref<rml::Document> document = _document.lock();
    return document ? document->GetElementById(id) : nullptr;
}

bool MailCompose::isDisabled(std::string_view id) const {
    const Ref<rml::Element> field = element(id);
    return field && field->HasAttribute("disabled");
}

// A new hold cancels the running one, so that an earlier timer cannot end a later hold too soon.
// Holds and sending share the one blockCompose flag, and the end of either clears it.
void MailCompose::holdFor(double seconds) {
    blockCompose = true;
    if (_holdTimer)
        _holdTimer->cancel();
    _holdTimer = make<platform::ZRTimer>(seconds, [] {
        MailCompose& self = GetInstance();
        self.blockCompose = false;
        self._holdTimer = nullptr;
    });
}

// Works out the body heights as shares of the page, rounded down: a page 801 high gives 520 by
// default, 360 for a reply and 240 for the keyboard height. Without a usable page height the
// earlier values stay.
void MailCompose::computeBodyHeights() {
    const Ref<rml::Document> document = _document.lock();
    const double height = document ? document->GetClientHeight() : 0;
    if (height <= 0)
        return;
    _defaultHeight = fmt::format("{}px", std::floor(height * 0.65));
    _replyHeight = fmt::format("{}px", std::floor(height * 0.45));
    _keyboardHeight = fmt::format("{}px", std::floor(height * 0.30));
}

void MailCompose::setBodyHeight(const std::string& height) {
    if (const Ref<rml::Element> body = element("body_field"))
        body->SetProperty("height", height);
}

void MailCompose::openMessage(const Value& params) {
    if (blockCompose)
        return;
    const UIContext context = SceneManager::GetInstance().getUIContext();
    if (context.get() && !context->IsDocumentInCache(kDocument))
        context->LoadDocumentToCache(kDocument);
    const Ref<rml::Document> document = pushDocument(kDocument);
    if (!document)
        return;
    _document = document;
    // Gives this opening its own number, by which a late block answer can tell whether the page
    // that asked is still the one shown.
    ++_openings;
    openToolbar();
    if (const Ref<rml::Element> quoted = element("reply_wrapper"))
        quoted->AddClass("hide");
    resetDocument();
    computeBodyHeights();
    inputHeight = _defaultHeight;
    setBodyHeight(inputHeight);

    // The previous letter's state has to go before the parameters are applied, because the calls
    // below build on it. A leftover contact_idx, for instance, would make setRecipient accept a
    // new name without asking the server.
    validate = true;
    valid = false;
    validated = false;
    lastValidate.clear();
    contact_idx.reset();
    blocked = false;
    is_blocking = false;
    _block_checked = false;
    _block_recipient.clear();
    _blockcheck_requested.clear();
    // Letters of an earlier compose that still wait for their block answer keep waiting: they are sent when it comes.
    disabled.clear();
    parent = 0;
    reply.reset();
    attachments.clear();
    currentFocus = 1;
    manualFocus = false;
    sendOnce = false;
    force_close = false;
    language = LanguageMapping::GetOsLangCode();
    premade_alliance = 0;
    callback = nullptr;
    recipient.clear();
    // A field still disabled from an earlier letter would block this one: setRecipient returns at
    // once while to_field is disabled.
    for (const std::string_view id : {"to_field", "subject_field"})
        if (const Ref<rml::Element> field = element(id))
            field->RemoveAttribute("disabled");

    std::optional<int> aim;
    if (params.isTable()) {
        if (params["callback"_k].isFunction()) {
            const Value handler = params["callback"_k];
            callback = [handler](const Value& record) { return handler(record).truthy(); };
        }
        // Given a parameter table, validation stays on only if the table asks for it. This is read
        // before the message and the recipient, since setRecipient acts on it.
        validate = params["validate"_k].truthy();
        if (params["message"_k].isTable()) {
            setUpReply(params["message"_k]);
            aim = 3;
        }
        if (params["recipient"_k].isText()) {
            setRecipient(params["recipient"_k].text(), true, false);
            checkBlock(std::nullopt);
            // The field is disabled only after the name is in, because setRecipient ignores a
            // disabled field. From here on the name cannot be changed through it.
            if (const Ref<rml::Element> field = element("to_field"))
                field->SetAttribute("disabled", "disabled");
            aim = 2;
        }
        // The opener's list replaces the one that a reply has put into disabled.
        if (params["disabled"_k].isTable()) {
            disabled.clear();
            for (const Value& id : params["disabled"_k].items()) {
                disabled.push_back(id.text());
                if (const Ref<rml::Element> field = element(id.view()))
                    field->SetAttribute("disabled", "disabled");
            }
        }
        if (params["premade_alliance"_k].isPresent())
            premade_alliance = params["premade_alliance"_k];
    } else {
        // Even an empty name goes through setRecipient, which hides the bubble for it.
        setRecipient("", false, false);
    }
    // Without an aim from the parameters, the focus goes to the first position, or to the second
    // when the recipient is fixed.
    if (!aim)
        aim = isDisabled("to_field") ? 2 : 1;
    focusField(*aim);
    CancelTouches();
    holdFor(kOpenBlock);
}

void MailCompose::setUpReply(Value record) {
    const MailMessage message = MailMessage::FromValue(record);
    const std::string name = MailData::trimFrom(message.from);
    // The opener's record names the sender as the letter is answered, without the kingdom's number before it.
    record.set("from"_k, name);
    // With validation on, this marks the sender's name as valid without asking the server. It
    // starts no block check, so unless the opener also names a recipient, that check is made when
    // the letter is sent.
    setRecipient(name, true, false);
    parent = message.parent_id;
    reply = message.message_id;
    if (const Ref<rml::Element> subject = element("subject_field"))
        subject->SetValue("Re: " + message.subject);
    if (const Ref<rml::Element> quoted = element("reply_wrapper"))
        quoted->RemoveClass("hide");
    if (const Ref<rml::Element> text = element("reply_text"))
        text->SetInnerText(message.body);
    if (const Ref<rml::Element> preamble = element("reply_preamble"))
        preamble->SetInnerText(localize(
            "mail_compose_reply_body_header",
            {{"sender", name},
             {"timestamp",
              TimeFormatter::FormatLocalizedTimestampStr(static_cast<double>(message.timestamp.value_or(0)), false)}}));
    // The body is made shorter than in a new letter, as the quoted message shares the page with
    // it.
    inputHeight = _replyHeight;
    setBodyHeight(inputHeight);
    disabled = {"subject_field"};
    if (const Ref<rml::Element> subject = element("subject_field"))
        subject->SetAttribute("disabled", "disabled");
}

// Stores the trimmed name and then takes one of three ways. With validation on, a chosen contact
// or skipConfirmation makes the name valid at once, and any other name goes to confirmRecipient.
// With validation off, only the block check is made. While to_field is disabled nothing changes.
void MailCompose::setRecipient(const std::string& name, bool showInField, bool skipConfirmation) {
    if (isDisabled("to_field"))
        return;
    recipient = std::string(strings::trim(name));
    if (showInField)
        if (const Ref<rml::Element> field = element("to_field"))
            field->SetValue(recipient);
    if (validate) {
        if (contact_idx || skipConfirmation) {
            valid = true;
            validated = true;
        } else {
            confirmRecipient();
        }
    } else {
        // A block in either direction closes the page. The opening number and the page are
        // compared first, so that a late answer does not close a letter opened since.
        checkBlock(BlockDecision{.notBlocked = {}, .onBlocked = [opening = _openings] {
                                     MailCompose& self = GetInstance();
                                     if (self._openings != opening || !self._document.lock())
                                         return;
                                     self.blockedModal();
                                     self.closeMessage(true);
                                 }});
    }
    setBubble(!validate || valid);
    // Comes after setBubble, which hides a bubble without text; this call writes the name and
    // shows the bubble again.
    sizeBubble();
}

// Shows the name as invalid until the server has confirmed it. Names shorter than kShortestName
// are not sent to the server at all.
void MailCompose::confirmRecipient() {
    setBubble(false);
    if (recipient.size() < kShortestName)
        return;
    sizeBubble();
    // The name asked about last is not asked about again; the bubble just follows the current
    // value of valid.
    if (recipient == lastValidate) {
        setBubble(valid);
        return;
    }
    log::info("Validating %s", recipient);
    lastValidate = recipient;
    const std::string name = recipient;
    const Ref<rml::Document> owner = _document.lock();
    NetRequest request{
        .controller = "search",
        .action = "validate_username",
        .params = {{"name", name}},
        .callback =
            [name](const Value& answer) {
                MailCompose& self = GetInstance();
                // The player may have typed on since the request. If "north" was asked about and
                // the field now says "north2", the answer for "north" must not decide the new
                // name.
                if (self.recipient != name)
                    return;
                // A number above 0 confirms the name, and so does a contact that was chosen while
                // the request was on its way.
                self.valid = answer.number() > 0 || self.contact_idx.has_value();
                self.validated = true;
                self.setBubble(self.valid);
                if (self.valid)
                    self.checkBlock(std::nullopt);
            },
        ._noqueue = true,
    };
    if (owner)
        request._owner = RequestOwner(owner);
    NetController::GetInstance().netRequest(std::move(request));
}

// Finds out whether either side blocks the other, asking once per name. If the answer is known,
// the decision runs at once; if it is on its way, the decision waits for it; otherwise a request
// is sent. Without a decision the call only starts the check early, so that the answer may be
// there by the time the letter is sent.
void MailCompose::checkBlock(std::optional<BlockDecision> decision) {
    const std::string name = recipient;
    const bool known = block_checked();
    if (known || _blockcheck_requested == name) {
        if (!decision)
            return;
        // A check that is still on its way decides when it arrives, never on the state from before it.
        if (!known) {
            _waiting[name].push_back(std::move(*decision));
            return;
        }
        if (blocked || is_blocking)
            return decision->onBlocked ? decision->onBlocked() : void();
        return decision->notBlocked ? decision->notBlocked() : void();
    }
    _blockcheck_requested = name;
    // The flags still describe the previous recipient, and requestSend would otherwise refuse the
    // new one because of them.
    blocked = false;
    is_blocking = false;
    if (decision)
        _waiting[name].push_back(std::move(*decision));
    // The controller owns the check, so a letter that waits for it is still sent once the page has closed.
    NetController::GetInstance().netRequest({
        .controller = "block",
        .action = "is_blocked",
        .params = {{"blocked_empire_name", name}, {"silence_type", "email"}},
        .callback = [name](const Value& answer) { GetInstance().onBlockAnswer(name, answer); },
        ._onError =
            [name](const NetError&) {
                MailCompose& self = GetInstance();
                // After a failed request the waiting decisions are dropped without being run.
                // Forgetting the requested name lets a later call ask again.
                self._waiting.erase(name);
                if (self._blockcheck_requested == name)
                    self._blockcheck_requested.clear();
            },
        ._noqueue = true,
    });
}

void MailCompose::onBlockAnswer(const std::string& name, const Value& answer) {
    const bool eitherWay = answer["blocked"_k].truthy() || answer["is_blocking"_k].truthy();
    // The shared flags change only if this name is still the recipient. Waiting decisions for an
    // earlier name run all the same, on this answer and not on the flags, so one recipient's block
    // does not decide another's letter.
    if (recipient == name) {
        blocked = answer["blocked"_k].truthy();
        is_blocking = answer["is_blocking"_k].truthy();
        _block_checked = true;
        _block_recipient = name;
    }
    // The list is taken out of the map before any decision runs, because a decision may call
    // checkBlock and so change the map.
    std::vector<BlockDecision> decisions = std::move(_waiting[name]);
    _waiting.erase(name);
    for (BlockDecision& decision : decisions) {
        if (eitherWay && decision.onBlocked)
            decision.onBlocked();
        else if (!eitherWay && decision.notBlocked)
            decision.notBlocked();
    }
}

void MailCompose::setBubble(bool validLook) {
    if (const Ref<rml::Element> bubble = element("bubble")) {
        bubble->SetClass("valid_bubble", validLook);
        bubble->SetClass("invalid_bubble", !validLook);
        // An empty bubble would still show its padding.
        bubble->SetClass("hide", bubble->GetInnerText().empty());
    }
}

void MailCompose::sizeBubble() {
    const Ref<rml::Element> bubble = element("bubble");
    if (!bubble)
        return;
    if (recipient.empty()) {
        bubble->SetProperty("width", "0px");
        bubble->SetInnerText("");
        bubble->AddClass("hide");
        return;
    }
    bubble->SetInnerText(recipient);
    bubble->RemoveClass("hide");
    // The bubble is as wide as the name is drawn, plus a fixed base width.
    bubble->SetProperty("width", fmt::format("{}px", bubble->GetStringWidth(recipient) + kBubbleBaseWidth));
}

// Takes back the confirmation as soon as the name is edited, so that a letter cannot go out on the
// verdict for the old text. Clearing lastValidate makes the server be asked even if the same name
// is typed again.
void MailCompose::beginEditRecipient() {
    if (validate) {
        valid = false;
        validated = false;
        lastValidate.clear();
    }
    // An edited name no longer stands for the chosen contact and has to be confirmed like any
    // other.
    contact_idx.reset();
    if (isDisabled("to_field"))
        return;
    if (recipient.empty())
        setRecipient("", false, false);
    // Emptying the text makes the setBubble call below hide the bubble during the edit.
    if (const Ref<rml::Element> bubble = element("bubble"))
        bubble->SetInnerText("");
    setBubble(valid);
}

void MailCompose::triggerValidation() {
    if (const Ref<rml::Element> field = element("to_field"))
        setRecipient(field->GetValue(), false, false);
}

// Runs the checks again on the stored name, whereas triggerValidation first takes the text from
// the field.
void MailCompose::refreshRecipient() {
    setRecipient(recipient, false, false);
}

void MailCompose::forceFocus() {
    manualFocus = true;
    refreshRecipient();
}

void MailCompose::requestSendAudioWrap() {
    // sendOnce is set by send and cleared when the page closes, so a second tap does not send the
    // same letter twice.
    if (sendOnce || blockCompose)
        return;
    CancelTouches();
    if (requestSend())
        AudioEngine::GetInstance().playSound(Sounds::mailSendMail);
}

// Checks in order that the name is confirmed, acceptable and not blocked, and that there is a
// subject. The result is true only if the letter was handed on during this call, which is what the
// send sound depends on.
bool MailCompose::requestSend() {
    if (validate && !validated) {
        if (recipient.empty()) {
            CommonPopups::Error(
                {.title = "mail_invalid_recipient_title", .description = inVal("mail_no_recipient_description")});
        } else {
            // An unconfirmed name is sent for confirmation and the letter stays here; the player
            // has to press send again after the answer.
            clearContacts();
            confirmRecipient();
        }
        return false;
    }
    // With validation off the server has not been asked, so the length of the name is the only
    // test.
    const bool acceptable = validate ? valid : recipient.size() >= kShortestName;
    if (!acceptable) {
        CommonPopups::Error({.title = "mail_invalid_recipient_title",
                             .description = recipient.empty() ? inVal("mail_no_recipient_description")
                                                              : inVal("mail_invalid_recipient_description",
                                                                      {{"search_name", recipient}})});
        return false;
    }
    // Covers only a block that is already known. If the answer is still due, send waits for it.
    if (blocked || is_blocking) {
        blockedModal();
        return false;
    }
    const Ref<rml::Element> subject = element("subject_field");
    // A subject of nothing but blanks counts as empty.
    if (!subject || strings::trim(subject->GetValue()).empty()) {
        CommonPopups::Confirm(
            {.title = "email_empty_message_title", .content = "email_empty_message_content", .ok_func = [] {
                 // A block answer may arrive while the question is open, so the flags are looked
                 // at again. A letter sent from here goes without the send sound, because
                 // requestSend has already returned false.
                 MailCompose& self = GetInstance();
                 if (self.block_checked() && (self.blocked || self.is_blocking)) {
                     log::warning("ERROR, reached callback to send message with empty subject, but block in place");
                     return self.blockedModal();
                 }
                 // The letter is taken as it stands now; a block check still on its way decides whether it goes.
                 self.send();
             }});
        return false;
    }
    return send();
}

// Takes a copy of the letter as it stands, with empty text for a field that cannot be found. The
// recipient goes in as a list of one, from which sendRequest reads the name back.
Value MailCompose::outgoing() const {
    const Ref<rml::Element> subject = element("subject_field");
    const Ref<rml::Element> body = element("body_field");
    Value record = {
        {"to", Value::list({recipient})},
        {"subject", subject ? subject->GetValue() : std::string()},
        {"body", body ? body->GetValue() : std::string()},
        {"parent_id", parent},
        {"attachments", packAttachments()},
        {"to_valid", valid},
        {"is_blocked", blocked},
        {"language", language},
        {"premade_alliance", premade_alliance},
    };
    if (reply)
        record.set("reply_to_id"_k, *reply);
    return record;
}

bool MailCompose::send() {
    // Set before outgoing is called, which writes it into the record. It replaces the system
    // language chosen at opening with that of the keyboard in use.
    language = LanguageMapping::GetKeyboardLangCode();
    const Value record = outgoing();
    sendOnce = true;
    if (callback) {
        // Moved out first, so the handler is used once and may set up another letter with a
        // callback of its own. The opener gets the record instead of the server, and the page
        // closes only if the handler returns true.
        const auto handler = std::move(callback);
        callback = nullptr;
        if (handler(record))
            closeMessage(true);
        return true;
    }
    blockCompose = true;
    HideKeyboard(_document.lock());
    if (block_checked()) {
        if (blocked || is_blocking)
            blockedModal();
        else
            sendRequest(record);
    } else {
        // The record travels with the waiting decision, because the page closes just below and its
        // fields may be gone when the answer comes.
        checkBlock(BlockDecision{.notBlocked = [record] { GetInstance().sendRequest(record); },
                                 .onBlocked = [] { GetInstance().blockedModal(); }});
    }
    // The page closes without waiting for the server; the player learns the result from a toast or
    // a popup.
    closeMessage(true);
    return true;
}

void MailCompose::sendRequest(const Value& record) {
    // The name comes from the record and not from recipient, which may belong to another letter by
    // the time a waiting one is sent.
    const std::string name = record["to"_k].at(0).text();
    blockCompose = true;
    NetController::GetInstance().netRequest({
        .controller = "email",
        .action = "send_message",
        .params = {{"json_message", json::encode(record)}},
        .callback =
            [name](const Value& answer) {
                MailCompose& self = GetInstance();
                // An answer is an error, a failure or a success, tested in that order. Each way
                // out clears blockCompose, as does a failed request, or the composer would stay
                // locked.
                if (answer["error"_k].truthy()) {
                    self.blockCompose = false;
                    CommonPopups::Warning({.title = "popup_title_notice",
                                           .content = localize(answer["error"_k]),
                                           .no_cancel_button = true});
                    return;
                }
                if (answer["failure"_k].truthy()) {
                    // Only the answer that the recipient does not exist removes the name from the
                    // contacts; after other failures it stays. There may be no mail yet, so that
                    // is checked first.
                    if (answer["message"_k] == kNoRecipientAnswer && QELMail::mail()) {
                        QELMail::mail()->removeContact(name);
                        QELMail::mail()->saveContacts();
                    }
                    self.onMailSendFailure(name);
                    self.blockCompose = false;
                    return;
                }
                self.onMailSendSuccess(name);
                self.blockCompose = false;
            },
        ._onError = [](const NetError&) { GetInstance().blockCompose = false; },
    });
}

void MailCompose::onMailSendSuccess(const std::string& name) {
    if (QELMail::mail()) {
        // Anyone successfully written to becomes a contact, saved at once.
        QELMail::mail()->addContact({.user_name = name});
        QELMail::mail()->saveContacts();
    }
    Toasts::pushToast("toasts_email_sent_title", DisplayText("toasts_email_sent_description", {{"username", name}}),
                      "send_icon.png");
}

void MailCompose::onMailSendFailure(const std::string& name) {
    Toasts::pushToast(
        "toasts_email_failed_title",
        markup("<val style='color:red;'>{}</val>", localize("toasts_email_failed_description", {{"username", name}})),
        "cancel_icon.png");
}

void MailCompose::blockedModal() const {
    CommonPopups::Error(
        {.title = "mailcompose_blocked_title",
         .description = is_blocking ? "mailcompose_is_blocking_description" : "mailcompose_blocked_description"});
}

void MailCompose::closeMessage(bool forced) {
    holdFor(kMailComposeThrottle);
    // Done while the page is still there, since its fields are needed to hide the keyboard.
    HideKeyboard(_document.lock());
    sendOnce = false;
    // Kept for onBack, which lets a forced close through without asking about the unsent text.
    force_close = forced;
    if (_document.lock())
        popDocument();
}

// True lets the page go. False means that the player is being asked; if they agree, the page is
// closed from here and done runs afterwards.
bool MailCompose::onBack(std::function<void()> done) {
    const Ref<rml::Document> document = _document.lock();
    HideKeyboard(document);
    const auto empty = [this](std::string_view id) {
        const Ref<rml::Element> field = element(id);
        return !field || field->GetValue().empty();
    };
    // All three fields must be empty to leave without a question. A reply therefore asks even if
    // nothing was typed, as its recipient and subject are filled in.
    if ((empty("subject_field") && empty("to_field") && empty("body_field")) || force_close)
        return true;
    CommonPopups::Confirm({.title = "email_lose_message_title",
                           .content = "email_lose_message_content",
                           .ok_func = [done = std::move(done)] {
                               GetInstance().closeMessage(true);
                               if (done)
                                   done();
                           }});
    return false;
}

void MailCompose::attach() {
    HideKeyboard(_document.lock());
    pushDocument(kAttachPage);
}

void MailCompose::addAttachment(const Value& bookmark) {
    // Anything but a table is ignored, and so is a bookmark whose id is already attached, so ids
    // stay unique in the list.
    if (!bookmark.isTable() || isAttachedById(bookmark["id"_k]).isPresent())
        return;
    attachments.push_back(bookmark);
}

void MailCompose::removeAttachment(const Value& id) {
    const auto found = std::ranges::find_if(attachments, [&](const Value& item) { return item["id"_k] == id; });
    if (found == attachments.end()) {
        log::info("Finding attachment with UID %s failed!", id.toString());
        return;
    }
    attachments.erase(found);
}

// Returns the attachment itself, or an empty value if there is none, which callers test with
// isPresent.
Value MailCompose::isAttachedById(const Value& id) const {
    for (const Value& item : attachments)
        if (item["id"_k] == id)
            return item;
    return {};
}

Value MailCompose::packAttachments() const {
    Value packed = Value::list();
    for (const Value& bookmark : attachments) {
        Value payload = Value::map();
        // Only these fields of the bookmark go into the payload; the id is sent beside it, and
        // anything else the bookmark holds stays here.
        for (const Key field :
             {"name"_k, "categories"_k, "province_id"_k, "chunk_id"_k, "tile_id"_k, "friend"_k, "enemy"_k})
            payload.set(field, bookmark[field]);
        packed.push(Value{{"id", bookmark["id"_k]}, {"type", "qel/bookmark"}, {"payload", payload}});
    }
    return packed;
}

// Empties the fields so that the text of an earlier letter does not show up in the next one.
void MailCompose::resetDocument() {
    for (const std::string_view id : kFocusOrder)
        if (const Ref<rml::Element> field = element(id))
            field->SetValue("");
    clearContacts();
}

// Lets go of the page without closing it. After this element finds nothing, so steps that touch
// the fields do nothing until the next opening.
void MailCompose::releaseDocument() {
    _document = nullptr;
    closeToolBar();
}

void MailCompose::openToolbar() {
    // A toolbar that is still open is used again, so at most one is held at a time.
    if (_toolbar.lock())
        return;
    const UIContext context = SceneManager::GetInstance().getUIContext();
    if (!context.get())
        return;
    if (const Ref<rml::Document> toolbar = context.loadDocument(kToolbar)) {
        // Loaded hidden, so opening the page does not show it yet.
        toolbar->Hide();
        _toolbar = toolbar;
    }
}

void MailCompose::closeToolBar() {
    if (const Ref<rml::Document> toolbar = _toolbar.lock())
        toolbar->Close();
    _toolbar = nullptr;
}

} // namespace veldrane
