/*
 * Walks a table of data and applies it to the elements of a document. `bindDoc` and `bindId` lead
 * to `bindValue`, which recurses through `bindKey` into descendants and through `buildChildren`
 * into new children. What commands attach is kept in `_refs` by element, and is released before
 * the element is reused or when the document unloads. Callbacks on the way may close the document,
 * so `isOpen` is asked again at several steps.
 */
#include "framework/ui/documents/tables/Binding.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/ShownText.h"
#include "base/Strings.h"
#include "framework/core/hooks/PopupHooks.h"
#include "framework/ui/documents/tables/BindingConfig.h"

namespace veldrane {

namespace {

struct Commands {
    void init() {
        byName["Text"] = &Binding::_bindText;
        byName["Recycle"] = [](Binding& binding, const Ref<rml::Element>& element, const Value&) {
            binding._tryRecycle(element);
        };
        BindingConfig::AddCommands();
    }

    // The transparent comparison lets `runCommand` search by a `string_view` without making a
    // string.
    std::map<std::string, Binding::Command, std::less<>> byName;
};

/// "+a -b" adds and removes; a text without any sign replaces all classes.
void editClasses(rml::Element& element, const std::string& edits) {
    bool edited = false;
    for (const std::string& part : strings::split(edits, " ", strings::EmptyParts::Skip)) {
        // Skipping empty parts makes `part[0]` valid. Once any part has a sign, those without are
        // ignored: `+sale new` only adds `sale`.
        if (part[0] != '+' && part[0] != '-')
            continue;
        element.SetClass(part.substr(1), part[0] == '+');
        edited = true;
    }
    if (!edited)
        element.SetClassNames(edits);
}

void bindAttribute(rml::Element& element, std::string_view name, const Value& value) {
    // `class` and `property` are handled before the value is tested, so an empty class text clears
    // the classes and does not reach `RemoveAttribute`.
    if (name == "class") {
        editClasses(element, value.text());
    } else if (name == "property") {
        for (const auto& [property, setting] : value.fields())
            element.SetProperty(property, setting);
    } else if (value) {
        element.SetAttribute(name, value);
    } else {
        element.RemoveAttribute(name);
    }
}

} // namespace

void Binding::init() {
    // The listener's own `Ref` is what keeps the binding alive when the caller drops theirs.
    _doc.lock()->AddUnloadListener([self = Ref(this)] { self->shutdown(); }).keep();
}

void Binding::AddCommand(std::string_view name, Command command) {
    Runtime::get<Commands>().byName[std::string(name)] = std::move(command);
}

void Binding::bindDoc(const Value& data) {
    if (const Ref<UIDocument> document = _doc.lock())
        bindValue(document, data);
}

void Binding::bindId(std::string_view id, const Value& data) {
    const Ref<UIDocument> document = _doc.lock();
    if (!document)
        return;
    if (const Ref<rml::Element> element = document->GetElementById(id))
        bindValue(element, data);
    else
        PopupHooks::GetInstance().LoadWarnPopup(formatText("Element does not exist for ID %s", id));
}

void Binding::shutdown() {
    // The map is emptied before the first release runs, so a release that calls back into the
    // binding cannot disturb this loop, and a second shutdown finds nothing to do.
    for (const auto& [element, entry] : std::exchange(_refs, {})) {
        if (entry.second.release)
            protect(entry.second.release);
    }
}

void Binding::_tryRecycle(const Ref<rml::Element>& element, bool withDescendants) {
    // The entry leaves the map before its release runs, so a nested call for the same element
    // cannot release it twice.
    if (const auto entry = _refs.extract(element.get()); entry && entry.mapped().second.release)
        entry.mapped().second.release();
    if (!withDescendants || _refs.empty())
        return;
    for (const Ref<rml::Element>& child : element->Children())
        _tryRecycle(child, true);
}

void Binding::_addRef(const Ref<rml::Element>& element, Ref<Object> object, std::function<void()> release) {
    // Assigning over an existing entry would drop it without calling its release.
    _tryRecycle(element);
    _refs[element.get()] = {element, {std::move(object), std::move(release)}};
    // Making the object may have run a callback that closed the document.
    if (!isOpen())
        shutdown();
}

// The pointer is valid until the element is recycled or given another object.
const Binding::Attached* Binding::_getRef(const Ref<rml::Element>& element) const {
    const auto found = _refs.find(element.get());
    return found == _refs.end() ? nullptr : &found->second.second;
}

void Binding::_bindText(const Ref<rml::Element>& element, const Value& text) {
    // Must precede the new text, while the old descendants can still be reached through
    // `Children`.
    _tryRecycle(element, true);
    element->SetInnerText(shownText(text));
}

bool Binding::isOpen() const {
    return !_doc.expired() && !_doc.get()->IsUnloaded();
}

void Binding::bindValue(const Ref<rml::Element>& element, const Value& value) {
    // If a callback closes the document, the listener's `Ref` may go, and this one keeps the
    // binding alive until the call returns.
    const Ref<Binding> alive(this);
    if (!isOpen())
        return;
    if (!value.isTable())
        return _bindText(element, value);
    // Children are built before the fields are bound, so a key can also be the id of an element
    // inside a new child.
    if (const Value childTemplate = _doc.get()->getField("templates")[element->GetId()])
        buildChildren(element, Markup::fromValue(childTemplate), value);
    for (const auto& [key, content] : value.fields())
        bindKey(element, key, content);
}

// The prefixes are tested first, so an id that starts with `@` or `!` cannot be reached by key.
void Binding::bindKey(const Ref<rml::Element>& element, std::string_view key, const Value& value) {
    if (key.starts_with('@'))
        bindAttribute(*element, key.substr(1), value);
    else if (key.starts_with('!'))
        runCommand(element, key.substr(1), value);
    else if (const Ref<rml::Element> descendant = element->GetElementById(key))
        bindValue(descendant, value);
    else
        log::warning("Cannot find element with id:%s", key);
}

void Binding::buildChildren(const Ref<rml::Element>& element, const Markup& childTemplate, const Value& entries) {
    _tryRecycle(element, true);
    element->RemoveAllChildren();
    for (const Value& entry : entries.items()) {
        // An absent entry ends the list rather than leaving a gap: of `a`, absent, `c` only `a`
        // gets a child. Binding the previous child may also have closed the document.
        if (entry.isAbsent() || !isOpen())
            return;
        if (const Ref<rml::Element> child = _doc.get()->CreateFragmentFromRML(childTemplate, true)) {
            // The child joins the tree before it is bound, so its commands run on an attached
            // element.
            element->AppendChild(child);
            bindValue(child, entry);
        }
    }
}

void Binding::runCommand(const Ref<rml::Element>& element, std::string_view name, const Value& parameter) {
    const auto& commands = Runtime::get<Commands>().byName;
    if (const auto found = commands.find(name); found != commands.end())
        found->second(*this, element, parameter);
    else
        log::error("Unknown binding command %s", name);
}

} // namespace veldrane
