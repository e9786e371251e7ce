/*
 * Turns messages into the texts and row states the mail list shows, and keeps the checked rows in
 * step with the list. The text functions take a `system` kind, as isMessageSystem gives it:
 * without one the message is a letter shown from its own fields, with one its texts come from the
 * localized `preview` entries and their data tables. Outside a search, the row handlers carry just
 * a row number and ask the singleton again on a click, so they act on the state of that moment.
 * checkMessage changes the selection first, then the counts, then the cell or the whole table.
 */
#include "game/social/mail/MailData.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/URLUtils.h"
#include "framework/engine/Localizator.h"
#include "game/events/EventCategory.h"
#include "game/social/mail/MailDataUtil.h"
#include "game/social/mail/MailDataVariant.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/world/WorldCoordinates.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

#include <algorithm>

namespace veldrane {

namespace {

// Blanks alone count as no text, so getSubject can fall back instead of showing a line that looks
// empty.
bool isBlankText(std::string_view text) {
    return strings::trim(text).empty();
}

/// Puts the place's text under `coords` when the data names a chunk.
void addCoords(Value& data) {
    if (data.isTable() && data["chunk_id"_k].isPresent())
        data.set("coords"_k,
                 WorldUtils::getCoordinateString(data["province_id"_k].integer(), data["chunk_id"_k].integer(),
                                                 data["tile_id"_k].integer()));
}

} // namespace

void MailData::UpdateCheckedMessages() {
    updateCounts();
    refreshTableView();
}

bool MailData::isMessageThreadRead(const std::vector<int>& rows, bool everyRowChecked) {
    if (!mailbox)
        return true;
    std::vector<std::int64_t> threadIds;
    // `rows` is ignored here, as rows 1 to getThreadCount() stand for the selection. In both
    // branches a row without a thread adds no id.
    if (everyRowChecked) {
        for (int number = 1; number <= getThreadCount(); ++number)
            if (const std::optional<QDThread> shown = getThreadByIndex(number))
                threadIds.push_back(shown->id);
    } else {
        for (const int number : rows)
            if (const std::optional<QDThread> shown = getThreadByIndex(number))
                threadIds.push_back(shown->id);
    }
    return mailbox->isMailboxRangeRead(threadIds);
}

void MailData::formatCheckedMessage(rml::Element& cell, int number) {
    MailData& self = GetInstance();
    const Ref<rml::Element> frame = cell.GetElementById("checkmark_frame");
    const Ref<rml::Element> mark = cell.GetElementById("checkmark");
    const Ref<rml::Element> content = cell.GetElementById("email_tableviewcell_content");
    const Ref<rml::Element> wrapper = cell.GetElementById("wrapper");
    // Search results can be opened but not checked. The early return keeps the checking handlers
    // below off the cell, and the parts a normal row may have left on it are undone first.
    if (self.searching) {
        if (mark)
            mark->AddClass("hide");
        if (frame)
            frame->UnbindEvent("click");
        if (content)
            content->BindEvent("click", [open = self.getOnClickForIndex(number)](rml::Event&) { open(); });
        if (wrapper)
            wrapper->RemoveClass("wrapper_delete");
        return;
    }
    const bool isOn = self.isChecked(number);
    if (frame)
        frame->BindEvent("click", [number](rml::Event& event) {
            // If the content element encloses the frame, the same click would otherwise reach the
            // content's handler too, and with the footer on it would toggle the row a second time.
            event.StopPropagation();
            GetInstance().checkMessage(number);
        });
    if (mark) {
        mark->RemoveClass("hide");
        mark->SetAttribute("src", isOn ? cell.getField("checked_image"_k).text()
                                       : cell.getField("non_checked_image"_k).text());
    }
    // The footer state is read on the click, not here, so one handler serves both modes: it
    // toggles the check while the footer is on and opens the row otherwise.
    if (content)
        content->BindEvent("click", [number](rml::Event&) {
            MailData& view = GetInstance();
            if (view.footerOn)
                view.checkMessage(number);
            else
                view.getOnClickForIndex(number)();
        });
    if (wrapper)
        wrapper->SetClass("wrapper_delete", isOn);
    if constexpr (MailDataVariant::ReplaceCheckboxWithSenderImage) {
        if (const Ref<rml::Element> portrait = cell.GetElementById("profile_icon_container"))
            portrait->RemoveClass("hide");
        if (const Ref<rml::Element> image = cell.GetElementById("profile_icon_check"))
            image->SetAttribute("src", cell.getField("profile_image"_k).text());
    }
}

void MailData::formatAsRead(bool read, const Ref<rml::Element>& from, const Ref<rml::Element>& /*subject*/,
                            const Ref<rml::Element>& wrapper) {
    if (from)
        from->SetClass("read", read);
    if (wrapper)
        wrapper->SetClass("wrapper_read", read);
}

// Read means flagged so, shown in the "saved" mailbox, or older than kExpiredOffset. With a server
// time of 2000000 the limit is 1395200: a timestamp of 1395199 counts as read, 1395200 does not. A
// message without a timestamp can't expire.
bool MailData::isMarkedAsRead(const MailMessage& message) {
    if (message.is_read == 1)
        return true;
    const MailData& self = GetInstance();
    if (self.mailbox && self.mailbox->name == "saved")
        return true;
    return message.timestamp && static_cast<double>(*message.timestamp) < serverTime() - kExpiredOffset;
}

std::string MailData::censor(std::string_view text) {
    return URLUtils::censor(text);
}

std::string MailData::getAllianceTag(const MailMessage& message) {
    // The server's word on the sender's tag, an empty one too, stands over anything an attachment says.
    if (message.alliance_tag)
        return *message.alliance_tag;
    for (const Value& attachment : message.attachments.items())
        if (attachment["type"_k] == "qel/alliance") {
            // The payload may come as JSON text or as a ready table. One that doesn't decode, or
            // holds no text tag, is passed over and the search goes on.
            const Value payload = attachment["payload"_k];
            const std::optional<Value> decoded =
                payload.isText() ? json::decode(payload.view()) : std::optional(payload);
            if (decoded && (*decoded)["alliance_tag"_k].isText())
                return (*decoded)["alliance_tag"_k].text();
        }
    return {};
}

std::string MailData::getFrom(const MailMessage& message, std::optional<int> system) {
    // System mail is named by its preview title alone. Without one the result is empty and doesn't
    // fall back to message.from.
    if (system) {
        Value data = message.preview["title_data"_k];
        addCoords(data);
        const Value title = message.preview["title"_k];
        return title.isText() && !title.view().empty() ? localize(title, data) : std::string();
    }
    // Builds, for example, (ABC) Mira "Warden" from the tag ABC, the sender Mira and a title that
    // localizes to Warden. The first attachment with a title text wins.
    std::string line;
    if (const std::string tag = getAllianceTag(message); !tag.empty())
        line = "(" + tag + ") ";
    // A letter's sender is a player, whose name shows as written, even one that reads like a text key.
    line += message.from;
    for (const Value& attachment : message.attachments.items())
        if (attachment["type"_k] == "qel/title" && attachment["payload"_k]["title"_k].isText()) {
            line += " \"" + localize(attachment["payload"_k]["title"_k], attachment["payload"_k]) + "\"";
            break;
        }
    return line;
}

std::string MailData::getSubject(const MailMessage& message, std::optional<int> system) {
    std::string subject = censor(message.subject);
    if (system) {
        // getMailData fills in the data tables of the message it is given and needs a mutable one,
        // hence the local message.
        MailMessage prepared = message;
        getMailData(prepared);
        // A kind that gives no subject of its own, as a help message, keeps the stored one.
        const Value own = prepared.preview["subject"_k];
        // The censored text from above survives for letters only; system mail replaces it with its
        // localized preview subject or, when that is blank, the localized stored one.
        subject = own.isText() ? localize(own, prepared.preview["subject_data"_k]) : std::string();
        if (isBlankText(subject))
            subject = localize(message.subject);
    }
    if (isBlankText(subject))
        return localize("email_no_subject");
    return subject;
}

std::string MailData::getBody(const MailMessage& message, std::optional<int> system) {
    if (!system)
        return message.body;
    Value data = message.preview["body_data"_k];
    if (data.isTable()) {
        // The deep copy keeps the display texts written below out of the message's stored preview.
        data = deepCopy(data);
        if (data["province_id"_k].isPresent())
            addCoords(data);
        const Value payloadText = message.attachments.at(0)["payload"_k];
        const std::optional<Value> payload = payloadText.isText() ? json::decode(payloadText.view()) : std::nullopt;
        if (payload && (*payload)["event_category"_k].isText()) {
            // The category shows under its text key; one without a row or a key reads as a plain event.
            const std::optional<std::string> key = EventCategory::GetKey((*payload)["event_category"_k].view());
            data.set("event_category"_k, localize(key && !key->empty() ? *key : "gameevents_event"));
        }
        // Must come after addCoords: this step turns numbers into text, while addCoords needs the
        // place ids as integers.
        data = localizeBodyTableData(data);
    }
    const Value body = message.preview["body"_k];
    if (!body.isText() || body.view().empty())
        return message.body;
    return localize(body, data);
}

Value MailData::localizeBodyTableData(Value body_data) {
    if (!body_data.isTable() || body_data.empty())
        return body_data;
    // New values are collected first and set after the loop, so the table isn't changed while its
    // fields are walked. Values that are neither number nor text stay as they are.
    std::vector<std::pair<std::string, Value>> changed;
    for (const auto& [key, value] : body_data.fields()) {
        if (value.isNumber())
            changed.emplace_back(key, comma_format(value.number()));
        else if (value.isText())
            changed.emplace_back(key, localize(value));
    }
    for (auto& [key, value] : changed)
        body_data.set(Key(key), value);
    return body_data;
}

// The selection.

bool MailData::isChecked(int number) const {
    return _selection.isChecked(number);
}

void MailData::addMessageToChecked(int number) {
    // A row without an id is skipped, so each entry pairs a row with a message id.
    if (const std::optional<std::int64_t> id = _rows.idAtRow(number))
        _selection.add(number, *id);
}

void MailData::checkMessage(int number) {
    if (working)
        return;
    if (search_showing)
        hideSearchBar();
    // Unchecking one row while all are checked turns the "all" state into single entries. With 5
    // messages and a click on row 3, rows 1, 2, 4 and 5 remain checked. Since the whole selection
    // changed form, all rows are refreshed rather than one cell.
    if (_selection.allChecked()) {
        _selection.clearRows();
        for (int other = 1; other <= getMessageCount(); ++other)
            if (other != number)
                addMessageToChecked(other);
        _selection.setAllChecked(false);
        UpdateCheckedMessages();
        return;
    }
    // A failed removal means the row wasn't checked, so the same call serves as the toggle's test.
    if (!_selection.remove(number))
        addMessageToChecked(number);
    updateCounts();
    refreshFooter();
    if (const Ref<rml::Element> cell = _rows.shownCell(number))
        formatCheckedMessage(*cell, number);
}

void MailData::refreshFooter() {
    const bool on = _selection.any();
    toggleFooter(on, !on, false, shouldForceFooterVisible());
}

// True means there is nothing left to mark as read. With all checked, a thread is judged by its
// first message and a tab by its unread badge; with no current source, or with nothing checked,
// the answer is false.
bool MailData::checkMarkedAsReadButtonDisable() {
    if (_selection.allChecked()) {
        if (thread)
            return !(thread->first && thread->first->isUnread());
        return currentSource && getBadgeUnreadCount(*currentSource) <= 0;
    }
    if (_selection.entries().empty())
        return false;
    if (!thread) {
        std::vector<int> rows;
        for (const auto& [number, id] : _selection.entries())
            rows.push_back(number);
        return isMessageThreadRead(rows, false);
    }
    // Inside a thread the checked ids are the messages themselves.
    return std::ranges::none_of(_selection.entries(), [this](const auto& entry) {
        return std::ranges::any_of(thread->messages, [&](const MailMessage& shown) {
            return shown.message_id == entry.second && shown.is_read == 0;
        });
    });
}

} // namespace veldrane
