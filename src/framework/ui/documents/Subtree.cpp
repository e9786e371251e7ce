/*
 * Looks an element up by id below a weakly held root and passes one change on to it. Nothing found
 * is cached: each call searches again, so elements may be replaced between calls. Calls on a
 * subtree whose root is gone therefore do nothing or give an empty result.
 */
#include "framework/ui/documents/Subtree.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/RocketUtils.h"

namespace veldrane {

Ref<rml::Element> Subtree::find(std::string_view id) const {
    const Ref<rml::Element> top = root();
    // A missing root is returned as an empty reference, whatever the id.
    return top && !id.empty() ? top->GetElementById(id) : top;
}

void Subtree::setText(std::string_view id, const Value& text) const {
    if (const auto element = find(id))
        element->SetInnerText(text.text());
}

void Subtree::setLocalizedText(std::string_view id, const Value& key, const Value& values) const {
    // An absent key is not passed to localize, and the old text is cleared.
    if (const auto element = find(id))
        element->SetInnerText(key ? localize(key, values) : "");
}

void Subtree::setMarkup(std::string_view id, const Markup& rml) const {
    if (const auto element = find(id))
        element->SetInnerRML(rml);
}

void Subtree::setImage(std::string_view id, std::string_view source) const {
    RocketUtils::SetElementSrcOrHide(find(id), source);
}

void Subtree::setClass(std::string_view id, std::string_view name, bool on) const {
    if (const auto element = find(id))
        element->SetClass(name, on);
}

void Subtree::setVisible(std::string_view id, bool visible) const {
    // The class hides, so the flag is turned round.
    setClass(id, rml::Element::kHideClass, !visible);
}

std::vector<RectF> Subtree::shownBounds(std::initializer_list<std::string_view> ids) const {
    std::vector<RectF> bounds;
    for (const std::string_view id : ids) {
        // Elements that are missing or not visible are skipped. The result keeps the order of the
        // ids but may be shorter, so an index into one does not fit the other.
        if (const Ref<rml::Element> element = find(id); element && element->IsElementReallyVisible())
            bounds.push_back(element->GetRenderedBounds());
    }
    return bounds;
}

void Subtree::setEnabled(std::string_view id, bool enabled) const {
    setClass(id, RocketUtils::DISABLED_TAG, !enabled);
    // WaitRequest puts this same class on an element that waits, so both work on one shared state.
    setClass(id, RocketUtils::DISABLE_CLICK_TAG, !enabled);
}

void Subtree::setAttribute(std::string_view id, std::string_view name, const Value& value) const {
    if (const auto element = find(id))
        element->SetAttribute(name, value);
}

void Subtree::setProperty(std::string_view id, std::string_view name, const Value& value) const {
    if (const auto element = find(id))
        element->SetProperty(name, value);
}

std::string Subtree::getValue(std::string_view id) const {
    const auto element = find(id);
    return element ? element->GetValue() : "";
}

void Subtree::setValue(std::string_view id, const Value& value) const {
    if (const auto element = find(id))
        element->SetValue(value);
}

void Subtree::removeChildren(std::string_view id) const {
    if (const auto element = find(id))
        element->RemoveAllChildren();
}

Subtree Subtree::append(std::string_view id, const Markup& rml) const {
    const auto element = find(id);
    // The empty subtree for a missing element accepts further calls and ignores them, so callers
    // can fill the result without a test.
    return element ? Subtree(element->AppendChildFromRML(rml, true)) : Subtree();
}

Subtree Subtree::appendComponent(std::string_view id, std::string_view component) const {
    const auto element = find(id);
    return element ? Subtree(element->AppendChildFromComponent(component, true)) : Subtree();
}

void Subtree::on(std::string_view id, std::string_view event, Listener<rml::Event&> handler) const {
    // The handler was already brought to the event-taking form by Listener, so one without
    // parameters is bound the same way.
    if (const auto element = find(id))
        element->BindEvent(event, std::move(handler.call));
}

} // namespace veldrane
