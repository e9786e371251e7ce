/*
 * Keeps an element's attributes, classes and local declarations, and answers questions about its
 * resulting style. Writers change the stored data and mark the affected style as out of date.
 * Readers call cascade::update first, so that they see the effect of earlier writes. Attribute
 * changes other than setting "style" pass through onAttributeChanged, which keeps the id and the
 * class list in step with their text.
 */
#include "base/Errors.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "platform/rml/animation/Animator.h"
#include "platform/rml/style/Cascade.h"
#include "platform/rml/style/StyleParser.h"
#include "platform/rml/style/Tokens.h"

namespace veldrane::rml {

namespace {

std::string textOf(const Value& value) {
    return value.isBool() ? value.toString() : value.text();
}

// Anything readable as a number is judged by being zero. Otherwise an empty value, empty text and
// "false" in any letter case count.
bool isFalseLike(const Value& value) {
    if (const auto number = value.optionalNumber())
        return *number == 0;
    return !value || (value.isText() && (value.view().empty() || strings::lower(value.view()) == "false"));
}

} // namespace

// The pointer leads into the attribute list, so storing or removing an attribute may invalidate
// it.
const std::string* Element::FindAttribute(std::string_view name) const {
    const auto found = std::ranges::find(_attributes, name, &Attribute::name);
    return found == _attributes.end() ? nullptr : &found->value;
}

std::string Element::GetAttribute(std::string_view name, std::string_view fallback) const {
    const std::string* value = FindAttribute(name);
    return value ? *value : std::string(fallback);
}

double Element::GetNumberAttribute(std::string_view name, double fallback) const {
    const std::string* value = FindAttribute(name);
    const auto quantity = value ? tokens::quantity(strings::trim(*value)) : std::nullopt;
    // Only the number is returned and any unit is dropped. A missing attribute and one that does
    // not read as a quantity both give the fallback.
    return quantity ? quantity->number : fallback;
}

void Element::storeAttribute(std::string_view name, std::string value) {
    const auto found = std::ranges::find(_attributes, name, &Attribute::name);
    if (found == _attributes.end())
        _attributes.push_back({std::string(name), std::move(value)});
    else
        found->value = std::move(value);
}

void Element::SetAttribute(std::string_view name, const Value& value) {
    // Turning one of these flags off removes it, so a false value does not linger as an attribute
    // that is present.
    if ((name == kPassthroughClicks || name == kPassthroughDocument) && isFalseLike(value))
        return RemoveAttribute(name);
    // The name may be a view into text that the store below moves or replaces, and it is needed
    // again afterwards.
    const std::string ownName(name);
    if (name == "style")
        return setStyleAttribute(textOf(value), owner() ? owner()->GetSourceURL() : "", 1);
    storeAttribute(ownName, textOf(value));
    onAttributeChanged(ownName);
}

void Element::setStyleAttribute(std::string text, std::string_view file, int line) {
    std::string known;
    // Entries that await a binding are blanked before parsing. From "color: red; width: {{w}};
    // height: 4" the parser gets the colour and the height, while the attribute keeps the whole
    // text.
    for (const std::string_view entry :
         awaitsBinding(text) ? tokens::split(text, ";") : std::vector{std::string_view(text)})
        known.append(awaitsBinding(entry) ? "" : entry).push_back(';');
    // This replaces all local declarations, including those put there by SetProperty.
    _state->style.local = parseDeclarations(known, {file, line});
    storeAttribute("style", std::move(text));
    cascade::invalidate(*this, StyleDirt::Values);
}

void Element::RemoveAttribute(std::string_view name) {
    // The name may belong to the very attribute that is erased, so a copy has to outlive it.
    const std::string ownName(name);
    if (std::erase_if(_attributes, [&](const Attribute& attribute) { return attribute.name == ownName; }) == 0)
        return;
    if (ownName == "style") {
        _state->style.local.clear();
        cascade::invalidate(*this, StyleDirt::Values);
    }
    onAttributeChanged(ownName);
}

void Element::onAttributeChanged(std::string_view name) {
    if (Document* document = owner())
        ++document->documentState().changeCount;
    if (name == "id") {
        // Rules for the old id stop matching and rules for the new one start, so both names are
        // invalidated, one on each side of the change.
        cascade::invalidateForName(*this, _id);
        _id = GetAttribute("id");
        cascade::invalidateForName(*this, _id);
    } else if (name == "class") {
        const std::string names = GetClassNames();
        // The list is emptied before it is refilled so that IsClassSet can filter duplicates: "a b
        // a" becomes a and b.
        const std::vector<std::string> before = std::exchange(_classes, {});
        for (const std::string_view word : tokens::split(names)) {
            if (!IsClassSet(word))
                _classes.emplace_back(word);
        }
        // Only classes whose membership changed are invalidated. Going from "a b" to "b c" touches
        // a and c, while b is in both lists and is skipped.
        for (const auto* list : {&before, &std::as_const(_classes)}) {
            for (const std::string& className : *list) {
                if (IsClassSet(className) != (std::ranges::count(before, className) > 0))
                    cascade::invalidateForName(*this, className);
            }
        }
    }
}

bool Element::IsClassSet(std::string_view name) const {
    return std::ranges::find(_classes, name) != _classes.end();
}

void Element::SetClass(std::string_view name, bool on) {
    if (name.empty() || IsClassSet(name) == on)
        return;
    std::vector<std::string> names = _classes;
    if (on)
        names.emplace_back(name);
    else
        std::erase(names, name);
    SetClassNames(strings::join(names, " "));
}

void Element::SwitchClass(std::string_view oldName, std::string_view newName) {
    RemoveClass(oldName);
    AddClass(newName);
}

bool Element::SetProperty(std::string_view name, const Value& value) {
    const std::string text = textOf(value);
    // Empty text removes the property and counts as success. Malformed text is reported and leaves
    // the present declarations alone.
    if (text.empty()) {
        RemoveProperty(name);
        return true;
    }
    auto declarations = declare(name, text);
    if (!declarations) {
        reportScriptWarning(
            formatText("Malformed value '%s' for the property '%s' of <%s id='%s'>", text, name, _tag, _id));
        return false;
    }
    for (Declaration& declaration : *declarations) {
        // This comes before the comparison of texts, so setting the same animation name again
        // still calls playFromSheet.
        if (const auto* animation = std::get_if<std::string>(&declaration.value);
            animation && declaration.name == "animation-name")
            Animator::Of(*this).playFromSheet(*animation);
        const Declaration* present = findDeclaration(_state->style.local, declaration.name);
        // An unchanged text is skipped, so setting the same value repeatedly does not make the
        // style out of date.
        if (present && present->text == declaration.text)
            continue;
        putDeclaration(_state->style.local, std::move(declaration));
        cascade::invalidate(*this, StyleDirt::Values);
    }
    return true;
}

void Element::RemoveProperty(std::string_view name) {
    for (const std::string_view longhand : longhandsOf(name)) {
        if (std::erase_if(_state->style.local, [&](const Declaration& local) { return local.name == longhand; }) > 0)
            cascade::invalidate(*this, StyleDirt::Values);
    }
}

std::string Element::GetProperty(std::string_view name) {
    cascade::update(*this);
    // A name that stands for several longhands is answered by the first of them alone.
    const std::string_view longhand = longhandsOf(name).front();
    if (const Declaration* declaration = cascade::find(*this, longhand))
        return declaration->text;
    const Property* property = findProperty(longhand);
    return std::string(property ? property->initial : "");
}

double Element::GetNumberProperty(std::string_view name, double fallback) {
    const std::string text = GetProperty(name);
    if (const auto quantity = tokens::quantity(text))
        return quantity->number;
    const auto declarations = declare(name, text);
    const Declaration* first = declarations ? &declarations->front() : nullptr;
    // Text that is no quantity may be a keyword, whose index is then the number. A property
    // without a read function holds a Keyword, and this test must come before std::get, which
    // throws on another alternative.
    const bool takesKeywords = first && first->property && !first->property->read;
    return takesKeywords ? std::get<Keyword>(first->value).index : fallback;
}

bool Element::HasLocalProperty(std::string_view name) {
    cascade::update(*this);
    return cascade::findLocal(*this, longhandsOf(name).front()) != nullptr;
}

bool Element::IsVisible() {
    cascade::update(*this);
    const ComputedStyle& style = styleOf(*this);
    // This looks at the element's own computed style; IsElementReallyVisible asks the hosts as
    // well. A document must also be shown.
    return style.box.display != Display::None && !style.ink.hidden && (this != owner() || owner()->IsShown());
}

bool Element::IsElementReallyVisible() {
    return IsVisible() && (!host() || host()->IsElementReallyVisible());
}

double Element::GetStringWidth(std::string_view text) {
    cascade::update(*this);
    return cascade::fontOf(styleOf(*this)).measure(text);
}

double Element::GetWrappedTextHeight(std::string_view text, double width, std::optional<double> fontSize) {
    cascade::update(*this);
    const ComputedStyle& style = styleOf(*this);
    gfx::Typeface font = cascade::fontOf(style);
    double lineHeight = cascade::lineHeightOf(style, font);
    if (fontSize && *fontSize > 0 && font.size() > 0) {
        // The line height is scaled before the font is replaced, as the ratio needs the old size.
        // A line height of 24 at size 20 becomes 36 at size 30, so three lines take 108.
        lineHeight *= *fontSize / font.size();
        font = font.withSize(*fontSize);
    }
    return static_cast<double>(font.wrap(text, width).size()) * lineHeight;
}

} // namespace veldrane::rml
