/*
 * Fills the cells of the mail list, turning a zero-based list index into either a message row or
 * one of the spacer rows below the messages. formatCell() reads the row from the shared MailData,
 * styles it through MailCellVariant and ends by looking for an event to count down to. Cells can
 * be recycled, so the code undoes classes, texts and buttons that an earlier row may have left.
 * The two get-more buttons come from MailData and move from cell to cell, so spacer and message
 * rows both have to let go of them.
 */
#include "game/social/mail/view/MailCellData.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/events/GameEventSolo.h"
#include "game/military/heroes/HeroDisplayUtil.h"
#include "game/social/chat/Advisor.h"
#include "game/social/mail/BattleReportUtils.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailDataVariant.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/view/MailCellVariant.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

// May give null: callers test the result, so a layout without the element just skips that part.
Ref<rml::Element> child(rml::Element& cell, std::string_view id) {
    return cell.GetElementById(id);
}

void setClass(rml::Element& cell, std::string_view id, std::string_view name, bool on) {
    if (const Ref<rml::Element> found = child(cell, id))
        found->SetClass(name, on);
}

// Removes the button only when it sits inside this very cell. The button is shared, so formatting
// one row must not pull it out of another row that is showing it.
void takeOut(const Ref<rml::Element>& button, rml::Element& cell) {
    if (button && button->GetParentNode() && cell.Contains(*button))
        button->RemoveFromParent();
}

} // namespace

// Looks at the first attachment alone and follows it down to the battle's status text. Any step
// that fails, from a message that is not system mail to a payload that does not decode, ends in
// `OTHER`.
int MailCellData::get_mail_type(const MailMessage& message) {
    // The kind is optional; an empty one also differs from 1 and so gives `OTHER`.
    if (MailData::GetInstance().isMessageSystem(message) != 1)
        return MailConst::DisplayType::OTHER;
    const Value attachment = message.attachments.at(0);
    if (!attachment.isPresent() || MailData::getReportDocumentForAttachment(attachment) != "battle_report.rml")
        return MailConst::DisplayType::OTHER;
    const std::optional<Value> payload =
        attachment["payload"_k].isText() ? json::decode(attachment["payload"_k].view()) : std::nullopt;
    const Value status = payload ? (*payload)["combat_info"_k]["status"_k] : Value();
    if (!status.isText())
        return MailConst::DisplayType::OTHER;
    // Tested before isVictory(), so a status that both tests accept gets the glorious style.
    if (BattleReportUtils::isGloriousVictory(status.view()))
        return MailConst::DisplayType::GLORIOUS_VICTORY;
    if (BattleReportUtils::isVictory(status.view()))
        return MailConst::DisplayType::VICTORY;
    if (BattleReportUtils::isDefeat(status.view()))
        return MailConst::DisplayType::DEFEAT;
    return MailConst::DisplayType::OTHER;
}

// Takes `wrapper_kill` off just for the layout pass, so the cell is measured with its wrapper in
// play. The class is on afterwards whatever it was before, until formatCell() clears it for a
// message row.
void MailCellData::precalculateWidths(rml::Element& cell) {
    setClass(cell, "wrapper", "wrapper_kill", false);
    if (const Ref<rml::Document> document = cell.GetOwnerDocument())
        document->UpdateLayout();
    setClass(cell, "wrapper", "wrapper_kill", true);
}

void MailCellData::closeEventTimer(rml::Element& cell) {
    if (const Ref<CountDownTimer> timer = cell.getField("event_timer"_k).as<CountDownTimer>())
        timer->close();
    // Dropping the reference along with closing the timer means a later call finds nothing left to
    // close.
    cell.setField("event_timer"_k, Value());
}

void MailCellData::updateEventTimerContainer(rml::Element& cell, bool disabled) {
    setClass(cell, "countdown_timer_container", "hide", disabled);
}

// Reached both when a running countdown ends and when startEventTimer() finds no time left, where
// it also ends a countdown still held by the cell.
void MailCellData::onEventTimerComplete(rml::Element& cell) {
    updateEventTimerContainer(cell, true);
    closeEventTimer(cell);
}

// `row` counts from 1. With 20 messages, row 21 is the one that may hold a get-more button, and
// rows 22 and 23 stay empty.
void MailCellData::formatSpacer(rml::Element& cell, int row, int count) {
    MailData& view = MailData::GetInstance();
    setClass(cell, "wrapper", "wrapper_kill", true);
    const Ref<rml::Element> frame = child(cell, "frame");
    const Ref<rml::Element>& more = view.getMoreButton();
    const Ref<rml::Element>& moreThread = view.getMoreThreadButton();
    // An open thread and the mailbox each have their own button and their own test for more, so
    // the button of the other view is taken out first.
    if (view.hasThread()) {
        takeOut(more, cell);
        const bool wanted = row == count + 1 && view.thread->hasMore();
        // A button already in this cell stays where it is; otherwise appending it brings it here.
        // A cell that no longer stands for the first spacer row gives it up.
        if (wanted && frame && moreThread && !cell.Contains(*moreThread))
            frame->AppendChild(moreThread);
        else if (!wanted)
            takeOut(moreThread, cell);
        return;
    }
    takeOut(moreThread, cell);
    const bool wanted = row == count + 1 && view.getCurrentHasMore();
    if (wanted && frame && more && !cell.Contains(*more))
        frame->AppendChild(more);
    else if (!wanted)
        takeOut(more, cell);
}

void MailCellData::formatCell(int index, rml::Element& cell) {
    MailData& view = MailData::GetInstance();
    if (!view.hasMailbox() || !view.isMailboxLoaded())
        return;
    // MailData counts rows from 1, the list from 0: index 0 is row 1.
    const int row = index + 1;
    const int count = view.getMessageCount();
    if (row > count)
        return formatSpacer(cell, row, count);

    // Undoes the class that formatSpacer() and precalculateWidths() leave on the wrapper; without
    // this a former spacer cell would keep it as a message row.
    setClass(cell, "wrapper", "wrapper_kill", false);
    setClass(cell, "wrapper", "wrapper_hide", false);
    takeOut(view.getMoreButton(), cell);
    takeOut(view.getMoreThreadButton(), cell);

    const MailData::Row& shown = view.row(row);
    // In the mailbox a row stands for a thread and needs one; inside an open thread the message is
    // enough.
    if (!view.hasThread() && !shown.thread) {
        log::error("There was an error getting the thread");
        return;
    }
    if (!shown.message) {
        log::error("There was an error fetching the message");
        return;
    }
    const MailMessage& message = *shown.message;
    const std::optional<int> kind = view.isMessageSystem(message);

    // Uses the display type stored with the row, so no attachment has to be decoded here to choose
    // a style.
    const MailCellVariant::Style& style = MailCellVariant::StyleFor(shown.displayType);
    if (const Ref<rml::Element> head = child(cell, "head_bar"))
        head->SetClassNames(style.HEAD_BAR);
    if (const Ref<rml::Element> banner = child(cell, "banner")) {
        // Sets the full class list, so the classes of the previous message's style do not pile up.
        banner->SetClassNames(style.BANNER);
        if (!style.BANNER_IMAGE.empty())
            banner->SetAttribute("src", style.BANNER_IMAGE);
    }
    if (const Ref<rml::Element> body = child(cell, "body_label"))
        body->SetClassNames(style.TYPE_FONT);

    cell.setField("checked_image"_k, kCheckedImage);
    cell.setField("non_checked_image"_k, kNonCheckedImage);
    if constexpr (MailDataVariant::ReplaceCheckboxWithSenderImage) {
        // Both numbers must be positive: hero 7 at level 0 is shown with the advisor's avatar
        // instead.
        if (message.hero_id > 0 && message.hero_level > 0) {
            if (const std::optional<std::string> image =
                    HeroDisplayUtil::GetProfileImage(message.hero_id, message.hero_level);
                image && !image->empty())
                cell.setField("profile_image"_k, *image);
        } else {
            cell.setField("profile_image"_k, Advisor::GetImage("chat_avatar_sys"));
        }
    }
    MailData::formatCheckedMessage(cell, row);

    const bool read = MailData::isMarkedAsRead(message);
    if (const Ref<rml::Element> from = child(cell, "from_label"))
        from->SetInnerText(MailData::getFrom(message, kind));
    if (const Ref<rml::Element> subject = child(cell, "subject_label")) {
        subject->SetInnerRML(markup("<p id='subject_label_p' class='{}' donttranslate='true'></p>",
                                    read ? "subject_label_read" : "subject_label_unread"));
        // The subject is put in as text after the markup is built, so its characters are not read
        // as tags.
        if (const Ref<rml::Element> paragraph = subject->GetElementById("subject_label_p"))
            paragraph->SetInnerText(MailData::censor(MailData::getSubject(message, kind)));
    }
    if (const Ref<rml::Element> body = child(cell, "body_label"))
        body->SetInnerText(MailData::censor(MailData::getBody(message, kind)));
    MailData::formatAsRead(read, child(cell, "from_label"), child(cell, "subject_label"), child(cell, "wrapper"));
    // A message without a time writes an empty text, which clears what an earlier row showed.
    if (const Ref<rml::Element> time = child(cell, "timestamp_label"))
        time->SetInnerText(message.timestamp ? TimeFormatter::FormatLocalizedTimestampStr(
                                                   static_cast<double>(*message.timestamp), true)
                                             : std::string());

    // In the mailbox the star speaks for the whole thread, in an open thread for the single
    // message.
    const bool saved =
        view.hasThread() || !shown.thread ? view.isMessageSaved(message) : view.isThreadSaved(*shown.thread);
    const bool global = view.isMessageGlobal(message);
    const Ref<rml::Element> self(&cell);
    MailData::setMessageSavedIcon(self, "saved", saved, global);
    if (const Ref<rml::Element> star = child(cell, "saved_frame"))
        star->BindEvent("click", [row](rml::Event& event) {
            // Keeps a click on the star from also counting as a click on the elements around it.
            event.StopPropagation();
            MailData::GetInstance().toggleSavedByIndex(row);
        });

    // One attachment that is `not redeemed` is enough to show the icon, whatever the others say.
    bool unclaimed = false;
    for (const Value& attachment : message.attachments.items())
        unclaimed = unclaimed || attachment["status"_k] == "not redeemed";
    if (const Ref<rml::Element> icon = child(cell, "attachment_icon"))
        icon->SetProperty("display", unclaimed ? "block" : "none");

    // A thread of one message shows no count; from two on the number appears.
    const bool showCount = !view.hasThread() && shown.thread && shown.thread->count() > 1;
    setClass(cell, "thread_count_wrapper", "hidden", !showCount);
    if (const Ref<rml::Element> number = child(cell, "thread_count"); number && showCount)
        number->SetInnerText(std::to_string(shown.thread->count()));

    startEventTimer(cell, message.attachments);
}

// Starts with the countdown hidden and shows it only if the first attachment names an event that
// still has time left.
void MailCellData::startEventTimer(rml::Element& cell, const Value& attachments) {
    updateEventTimerContainer(cell, true);
    const Value first = attachments.at(0);
    const std::optional<Value> payload =
        first["payload"_k].isText() ? json::decode(first["payload"_k].view()) : std::nullopt;
    if (!payload || !(*payload)["event_id"_k].isPresent())
        return;
    const Ref<GameEventSolo> event = GameEventSolo::Get((*payload)["event_id"_k].toString());
    // An unknown event counts as having 0 left and takes the same path as an ended one. An end of
    // 1000 at server time 940 leaves 60.
    const double left = event ? event->getEndTime() - serverTime() : 0;
    if (left <= 0)
        return onEventTimerComplete(cell);
    // The previous countdown must be closed before the field is overwritten, or the cell would
    // lose its hold on it.
    closeEventTimer(cell);
    updateEventTimerContainer(cell, false);
    const Ref<rml::Element> self(&cell);
    // The cell holds the timer and the timer holds the callback, so a strong reference here would
    // form a cycle that keeps the cell alive.
    const Weak<rml::Element> weak(self);
    if (const Ref<rml::Element> label = child(cell, "countdown_timer"))
        cell.setField("event_timer"_k, Value(make<CountDownTimer>(label, left, [weak] {
                          if (const Ref<rml::Element> shown = weak.lock())
                              onEventTimerComplete(*shown);
                      })));
}

} // namespace veldrane
