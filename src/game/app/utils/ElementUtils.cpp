/*
 * Helps screens work with their elements: it searches and marks whole subtrees, switches buttons,
 * passes on text and key events, scrolls, and keeps a focused field clear of the soft keyboard.
 * The keyboard part holds state between calls. handleKeyboardSizing adds an entry per call to a
 * shared list, keyboard notifications move the document up or put it back through that entry, and
 * the document's unload removes it.
 */
#include "game/app/utils/ElementUtils.h"

#include "base/Log.h"
#include "base/StackTrace.h"
#include "framework/ui/widgets/ApplicationKeyboardEventsHelper.h"
#include "platform/app/ZRTimer.h"
#include "platform/input/Input.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"
#include "platform/rml/Event.h"

#include <cmath>

namespace veldrane {
namespace {

// Visits parents before their children and leaves out `element` itself.
void forEachBelow(const Ref<rml::Element>& element, const std::function<void(rml::Element&)>& visit) {
    if (!element)
        return;
    for (const Ref<rml::Element>& child : element->Children()) {
        visit(*child);
        forEachBelow(child, visit);
    }
}

void applyClasses(rml::Element& element, const GameUtils::ClassTable& classes) {
    for (const auto& [name, on] : classes)
        element.SetClass(name, on);
}

/// One document's handler of the keyboard, for as long as the document is loaded.
struct KeyboardSizing {
    // Weak, so that the entry does not keep the document alive.
    Weak<rml::Document> document;
    double extraOffset = 0;
    std::optional<double> inputTop;
    // The top to go back to, noted before the first move. While it is absent there is nothing to
    // restore.
    std::optional<double> documentTop;
    Connections subscription;
    Connection unloading;
};

// The entries sit behind pointers because the handlers hold references to them, which must stay
// valid when the vector grows.
struct KeyboardSizings {
    std::vector<std::unique_ptr<KeyboardSizing>> all;
};

void keyboardShown(KeyboardSizing& sizing) {
    const Ref<rml::Document> document = sizing.document.lock();
    const Ref<rml::Context> context = document ? document->GetContext() : nullptr;
    const Ref<rml::Element> input = context ? context->GetFocusElement() : nullptr;
    if (!input)
        return;
    // The first field's top holds while the keyboard stays up, even when the focus moves on.
    if (!sizing.inputTop)
        sizing.inputTop = input->GetAbsoluteTop();
    if (!sizing.documentTop)
        sizing.documentTop = document->GetAbsoluteTop();
    // With a context 1000 high, a keyboard of 400 and a field 50 high at 700, the overlap is 750 -
    // 600 = 150, and an extra offset of 10 gives a new top of -160. A field at 200 gives -350 and
    // a new top of 340, which does not move a document at 0.
    const double overlap = *sizing.inputTop + input->GetOffsetHeight() -
                           (context->GetDimensions().h - input::SoftKeyboard::GetInstance().getHeight());
    const double newTop = -overlap - sizing.extraOffset;
    // Compares with the noted top, not the present one, so the document only moves up from where
    // it began.
    if (*sizing.documentTop > newTop)
        document->SetOffset({document->GetAbsoluteLeft(), newTop});
}

void keyboardHidden(KeyboardSizing& sizing) {
    const Ref<rml::Document> document = sizing.document.lock();
    if (!document || !sizing.documentTop)
        return;
    document->SetOffset({document->GetAbsoluteLeft(), *sizing.documentTop});
    // Cleared so that the next keyboard measures the field and the document afresh.
    sizing.inputTop.reset();
    sizing.documentTop.reset();
}

} // namespace

bool doesElementExistInChildren(const Ref<rml::Element>& element, std::string_view id) {
    bool found = false;
    forEachBelow(element, [&](rml::Element& child) { found = found || child.GetId() == id; });
    return found;
}

void disableAllElements(const Ref<rml::Element>& element) {
    forEachBelow(element, [](rml::Element& child) {
        child.AddClass(GameUtils::DISABLE_CLICK_TAG);
        child.AddClass(GameUtils::DISABLED_TAG);
    });
}

// Clears both classes from every descendant, including one that had them before disableAllElements
// ran.
void enableAllElements(const Ref<rml::Element>& element) {
    forEachBelow(element, [](rml::Element& child) {
        child.RemoveClass(GameUtils::DISABLE_CLICK_TAG);
        child.RemoveClass(GameUtils::DISABLED_TAG);
    });
}

void trackTextLength(const rml::Event& event, const std::function<void(int)>& callback) {
    callback(static_cast<int>(std::floor(event.GetParameter("visible_text_length"_k).number())));
}

void trackTextChange(const rml::Event& event, const std::function<void(const std::string&)>& callback) {
    callback(event.GetParameter("visible_text"_k).text());
}

void willFinishEditingDelayed(const rml::Event* event) {
    const Ref<rml::Element> target = event ? event->GetTargetElement() : nullptr;
    if (!target)
        return;
    // The timer's function holds its own reference to the element, as the event may be gone when
    // it runs.
    make<ZRTimer>(0.1, [target] { target->HideKeyboard(); });
}

void propagateUpEvent(const rml::Event& event) {
    const Ref<rml::Element> target = event.GetTargetElement();
    if (const Ref<rml::Element> parent = target ? target->GetParentNode() : nullptr)
        parent->DispatchEvent(event.GetType(), event.GetParameters());
}

void clearCursors() {
    input::Input::GetInstance().cancelCursors();
}

namespace GameUtils {

void SetClassesToValue(const Ref<rml::Element>& element, const std::vector<std::string>& classes, bool on) {
    if (!element)
        return;
    for (const std::string& name : classes)
        element->SetClass(name, on);
}

// A given table replaces the default classes and is not added to them, so one without
// DISABLE_CLICK_TAG leaves that class as it was.
void DisableButton(const Ref<rml::Element>& button, const std::optional<ClassTable>& classes, bool clearClick) {
    if (!button)
        return;
    applyClasses(*button,
                 classes.value_or(ClassTable{{"mini_disabled", true}, {std::string(DISABLE_CLICK_TAG), true}}));
    // The old handler is not kept: EnableButton needs `onclick` to set one again.
    if (clearClick)
        button->SetAttribute("onclick", "");
}

void EnableButton(const Ref<rml::Element>& button, const std::optional<ClassTable>& classes, std::string_view onclick) {
    if (!button)
        return;
    applyClasses(*button,
                 classes.value_or(ClassTable{{"mini_disabled", false}, {std::string(DISABLE_CLICK_TAG), false}}));
    if (!onclick.empty())
        button->SetAttribute("onclick", onclick);
}

void setOnclick(const Ref<rml::Document>& document, std::string_view elementId, const Value& handler) {
    const Ref<rml::Element> element = document ? document->GetElementById(elementId) : nullptr;
    if (!element)
        return;
    if (!handler.isFunction())
        return element->SetAttribute("onclick", handler.text());
    element->BindEvent("click", [handler](rml::Event&) { handler(); }, rml::BindMode::Append);
}

void finishInputOnReturnKey(const rml::Event& event) {
    const Value pressed = event.GetParameter("return_key_type"_k);
    const Ref<rml::Element> field = event.GetCurrentElement();
    // An event without the key type counts as "none" and a field without the attribute as
    // "default", so these two do not match and the field keeps its focus.
    if (field && (pressed ? pressed.text() : "none") == field->GetAttribute("returnkey-type", "default"))
        field->Blur();
}

void handleKeyboardSizing(const Ref<rml::Document>& document, double extraOffset) {
    if (!document || document->IsUnloaded())
        return;
    auto& all = Runtime::get<KeyboardSizings>().all;
    auto& sizing = *all.emplace_back(std::make_unique<KeyboardSizing>());
    sizing.document = document;
    sizing.extraOffset = extraOffset;
    const auto handler = [&sizing](const Notification& notification) {
        namespace keys = ApplicationKeyboardEventsHelper;
        // Any other name counts as shown, since one handler serves all three subscriptions.
        if (notification.name == keys::KEYBOARD_DEACTIVATED || notification.name == keys::KEYBOARD_UNDOCKED)
            keyboardHidden(sizing);
        else
            keyboardShown(sizing);
    };
    sizing.subscription = ApplicationKeyboardEventsHelper::Subscribe(handler, handler, handler);
    // Finds the entry by its address; its subscription goes with it, as the handler refers to the
    // entry.
    sizing.unloading = document->AddUnloadListener([&sizing] {
        std::erase_if(Runtime::get<KeyboardSizings>().all, [&](const auto& entry) { return entry.get() == &sizing; });
    });
}

void scrollToElement(const Ref<rml::Element>& target, const Ref<rml::Element>& container) {
    if (!target || !container)
        return log::error("Cannot scroll without container or elem scroll to! Trace: %s", stackTrace());
    const std::string overflow = container->GetProperty("overflow-y");
    if (overflow != "auto" && overflow != "scroll")
        return log::error("%s is not scrollable!", container->GetId());
    // Brings the target's top to the container's: scrolled by 100, with the target at 250 and the
    // container at 50, the new value is 300.
    container->SetScrollTop(container->GetScrollTop() + target->GetAbsoluteTop() - container->GetAbsoluteTop());
}

} // namespace GameUtils

} // namespace veldrane
