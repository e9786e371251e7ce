/*
 * Suggests contacts as the recipient is typed, moves the focus around the letter's three fields,
 * and limits how many lines a field may take. Each accepted edit of the recipient becomes the text
 * it would leave, which asks for suggestions, fills contacts and redraws the rows; a tap on a row
 * comes back to selectContact as an index into contacts. The keyboard's notices fit the page to it
 * and bring currentFocus, counted from 1, up to date. manualFocus remembers that focusField moved
 * the focus, and so decides whether the next click validates the name.
 */
#include "game/social/mail/compose/MailCompose.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/LanguageMapping.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QELMail.h"
#include "platform/app/ZRTimer.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {

// The recipient's suggestions, the fields' focus and their line limit.

void MailCompose::updateContactsForEvent(rml::Event& event) {
    const double location = event.GetParameter("range_location").number();
    const double length = event.GetParameter("range_length").number();
    // Only an event with both values negative is dropped; a single negative one is clamped to 0
    // further down.
    if (location < 0 && length < 0)
        return;
    const std::string data = event.GetParameter("data").text();
    if (strings::containsNonASCII(data)) {
        // Each refused edit is stopped, but the notice shows only while showEnglishPopup is still
        // false, so repeated keystrokes do not stack popups.
        event.StopPropagation();
        if (!showEnglishPopup) {
            showEnglishPopup = true;
            HideKeyboard(_document.lock());
            CommonPopups::Error({.title = "popup_title_notice", .description = "mail_english_keyboard"});
        }
        return;
    }
    // Comes after the refusal above, so that a stopped edit leaves the recipient as it was.
    beginEditRecipient();
    std::string text = event.GetParameter("visible_text").text();
    // The clamps keep replace within the text: a location past the end appends, and a length past
    // the end cuts to it. With "Bob", location 1, length 1 and data "a", the recipient becomes
    // "Bab".
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(location, 0.0)), text.size());
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0.0)), text.size() - from);
    text.replace(from, count, data);
    recipient = text;
    std::vector<std::string> suggested =
        text.empty() || !QELMail::mail() ? std::vector<std::string>() : QELMail::mail()->suggestionsForFragment(text);
    // The field tells its text again as it lets the focus go; the rows stay, so a tap on one of them still lands.
    const Ref<rml::Element> list = element("contact_list");
    // The row count matters because clearContacts removes the rows yet keeps contacts; the same
    // suggestions after a clear must be drawn again.
    if (suggested == contacts && !contacts.empty() && list && list->GetNumChildren() > 0)
        return;
    contacts = std::move(suggested);
    rebuildContacts();
}

// Redraws the rows from contacts, so callers assign contacts first.
void MailCompose::rebuildContacts() {
    const Ref<rml::Element> list = element("contact_list");
    if (!list)
        return;
    if (contacts.empty()) {
        list->SetProperty("visibility", "hidden");
        return clearContacts();
    }
    list->SetProperty("visibility", "visible");
    list->RemoveClass("hide");
    list->RemoveAllChildren();
    for (std::size_t index = 0; index < contacts.size(); ++index) {
        const Ref<rml::Element> row = list->AppendChildFromComponent("scroll_contact_list", true);
        if (!row)
            continue;
        if (const Ref<rml::Element> name = row->GetElementById("name"))
            name->SetInnerText(contacts[index]);
        const int idx = static_cast<int>(index);
        // The row keeps only its index, so contacts must not change without a rebuild, or a tap
        // would pick another name.
        row->BindEvent("click", [idx](rml::Event& event) { GetInstance().selectContact(&event, idx); });
    }
}

void MailCompose::clearContacts() {
    if (const Ref<rml::Element> list = element("contact_list")) {
        list->AddClass("hide");
        list->RemoveAllChildren();
    }
}

void MailCompose::selectContact(rml::Event* event, int idx) {
    CancelTouches();
    if (event)
        event->StopPropagation();
    if (const Ref<rml::Element> field = element("to_field"))
        field->HideKeyboard();
    // An index that no longer fits contacts ends here, with the keyboard put away but the
    // recipient and the rows untouched.
    if (idx < 0 || idx >= static_cast<int>(contacts.size()))
        return;
    contact_idx = idx;
    setRecipient(contacts[static_cast<std::size_t>(idx)], true, true);
    setBubble(true);
    clearContacts();
    if (!platform::Device::GetInstance().isAndroid())
        focusField(2);
}

void MailCompose::handleBodyClick(rml::Event& event) {
    const Ref<rml::Element> target = event.GetTargetElement();
    if (!target)
        return;
    // Both branches drop the suggestions; only a click outside the recipient field, after
    // focusField moved the focus, also validates the name. The flag is then cleared, so a second
    // click does not ask again.
    if (target->GetId() != "to_field" && manualFocus) {
        clearContacts();
        if (element("to_field"))
            triggerValidation();
    } else {
        clearContacts();
    }
    manualFocus = false;
}

// Asks for no validation itself; resizeForKeyboard does that when the keyboard reports that it
// went down.
void MailCompose::doneButton() {
    clearContacts();
    HideKeyboard(_document.lock());
    manualFocus = false;
}

// The index must be 1 to 3, as it is used unchecked to read kFocusOrder. currentFocus moves even
// if the field is missing, so the next step goes on from there.
void MailCompose::focusField(int index) {
    currentFocus = index;
    const std::string_view id = kFocusOrder[static_cast<std::size_t>(index - 1)];
    const Ref<rml::Element> field = element(id);
    if (!field) {
        log::info("Unknown element '%s'", id);
        return;
    }
    manualFocus = true;
    field->Focus();
    // Coming back to a name that is not yet valid brings its suggestions up again without another
    // keystroke.
    if (id == "to_field" && !field->GetValue().empty() && !valid && QELMail::mail()) {
        contacts = QELMail::mail()->suggestionsForFragment(field->GetValue());
        rebuildContacts();
    }
    language = LanguageMapping::GetKeyboardLangCode();
}

void MailCompose::nextFocus() {
    if (currentFocus == 1) {
        lastValidate.clear();
        triggerValidation();
    }
    // Goes round 1, 2, 3 and back to 1, as 3 % 3 + 1 is 1. A reply skips the subject, so 1 leads
    // to 3.
    int next = currentFocus % 3 + 1;
    if (reply && next == 2)
        next = 3;
    focusField(next);
}

void MailCompose::prevFocus() {
    if (currentFocus == 1) {
        lastValidate.clear();
        triggerValidation();
    }
    // The same round backwards: 1 leads to 3, and in a reply 3 leads to 1.
    int previous = currentFocus == 1 ? 3 : currentFocus - 1;
    if (reply && previous == 2)
        previous = 1;
    focusField(previous);
}

// Catches a focus that moved without focusField, such as by a tap, so that next and previous start
// from the right field. With no field focused, the last index stays.
void MailCompose::syncFocus() {
    for (int index = 1; index <= 3; ++index)
        if (const Ref<rml::Element> field = element(kFocusOrder[index - 1]); field && field->HasFocus())
            currentFocus = index;
}

namespace {

/// The lines of one piece of text wider than the field, wrapped word by word as the field wraps it.
int wrappedLines(rml::Element& measure, std::string_view piece, double width) {
    // Finished words add up in previousWidth while the current word is measured anew with each
    // character. At width 50 with characters 10 wide, "aaa bbb" reaches 30 + 20 at the first b, so
    // the count becomes 2 and the scan resumes at the space.
    int count = 1;
    std::string word;
    bool hasPreviousWord = false;
    double previousWidth = 0;
    double measured = 0;
    std::size_t wordEnd = 0;
    std::size_t at = 0;
    while (at < piece.size()) {
        std::size_t step = 1;
        // Takes in the UTF-8 continuation bytes, so that a character of several bytes is never
        // measured in halves.
        while (at + step < piece.size() && (static_cast<unsigned char>(piece[at + step]) & 0xC0) == 0x80)
            ++step;
        if (piece[at] == ' ' && !word.empty() && measured > 0) {
            hasPreviousWord = true;
            previousWidth += measured;
            word.clear();
            wordEnd = at;
        }
        word.append(piece.substr(at, step));
        measured = measure.GetStringWidth(word);
        if (measured + previousWidth >= width) {
            ++count;
            const bool resume = hasPreviousWord;
            word.clear();
            // Must be cleared before resuming: the new line starts at a space with an empty word,
            // so the next word end lies further on and the loop cannot return to the same space
            // forever. A word with no other before it is broken in place instead.
            hasPreviousWord = false;
            previousWidth = 0;
            measured = 0;
            // With a word before it on the line, the space that ended that word opens the new line.
            if (resume) {
                at = wordEnd;
                wordEnd = 0;
                continue;
            }
            wordEnd = 0;
        }
        at += step;
    }
    return count;
}

} // namespace

int MailCompose::GetLineCnt(rml::Element& field, std::string_view text) {
    rml::Element& measure = field.GetFirstChild() ? *field.GetFirstChild() : field;
    double width = field.GetClientWidth();
    if (width <= 0) {
        log::warning("GetLineCnt - WARNING - element width is 0");
        // Keeps the count going for a field without a width; nearly every character then wraps, so
        // the result is high.
        width = 1;
    }
    int lines = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        // Each newline starts a piece that counts for at least one line, even when empty: "a\n"
        // gives 2 and an empty text gives 1.
        const std::string_view piece =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        lines += measure.GetStringWidth(piece) <= width ? 1 : wrappedLines(measure, piece, width);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return std::max(lines, 1);
}

void MailCompose::checkLineCnt(rml::Event& event) {
    const Ref<rml::Element> field = event.GetTargetElement();
    if (!field)
        return;
    const std::string text = event.GetParameter("visible_text").text() + event.GetParameter("data").text();
    // Exactly kMaxLineCnt lines still pass; the edit that would make 51 is stopped.
    if (GetLineCnt(*field, text) > kMaxLineCnt)
        event.StopPropagation();
}

void MailCompose::resizeForKeyboard(std::string_view notification) {
    const Ref<rml::Document> document = _document.lock();
    if (!document)
        return;
    // Turns pixels into points, so 600 pixels at scale 2 become 300pt; the floor of 0.01 avoids
    // dividing by zero.
    const double scale = std::max(ZRGraphics::getContentScale(), 0.01);
    const double screenHeight = SceneManager::GetInstance().getUIContext()->GetDimensions().h / scale;
    const double keyboardHeight = document->GetKeyboardHeight() / scale;
    log::info("Keyboard Height: %s", keyboardHeight);
    const Ref<rml::Document> toolbar = _toolbar.lock();
    if (notification == input::SoftKeyboard::kActivated) {
        if (toolbar && !platform::Device::GetInstance().isAndroid()) {
            toolbar->Show(rml::FocusStyle::None);
            if (const Ref<rml::Element> bar = toolbar->GetElementById("mail_toolbar")) {
                // Over the keyboard; where none covers the screen, as on a desktop, over the bottom bar.
                const HudHooks& hud = HudHooks::GetInstance();
                const double bottomBar =
                    hud.isBottomBarVisible() ? hud.getBottomBarHeight() / std::max(ZRGraphics::getPTScale(), 0.01) : 0;
                bar->SetProperty("bottom", fmt::format("{}pt", std::max(keyboardHeight, bottomBar)));
                // A screen 810pt high gives 48.6, floored to a 48pt bar.
                bar->SetProperty("height", fmt::format("{}pt", std::floor(screenHeight * 0.06)));
            }
        }
        // Stands outside the toolbar's condition, because the body has to shrink on Android and
        // without a toolbar too.
        setBodyHeight(_keyboardHeight);
    } else if (notification == input::SoftKeyboard::kDeactivated) {
        if (toolbar)
            toolbar->Hide();
        setBodyHeight(inputHeight);
        // The keyboard going down ends the typing, however it was closed, so the name is checked
        // here.
        triggerValidation();
    }
    syncFocus();
}

} // namespace veldrane
