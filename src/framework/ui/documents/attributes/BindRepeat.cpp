/*
 * Renders an element's children from a table or iterate function, one child for each entry. The
 * original children are first taken out as templates, and each entry picks one by its
 * "template_id". A Repeat object then walks the existing children with a cursor, reuses those
 * whose id matches, copies a template where none is left and discards the rest. Changes of the
 * source expression or of the watched table lead to refresh(), which folds changes made during a
 * render into another round. The object lives until the element is unbound, and renders stop as
 * soon as that happens.
 */
#include "base/Log.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "framework/data/Watcher.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/attributes/Attributes.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/documents/expressions/Iteration.h"

namespace veldrane {

namespace {

constexpr Key kTemplateId = "template_id"_k;
constexpr std::string_view kNotInName = ",^() \t\r\n\f\v";
/// Items that keep changing their own source would otherwise never settle.
constexpr int kMaxRendersInARow = 8;

// Cuts one name off the front and leaves the trimmed remainder: "item, key" gives "item" and
// leaves ", key". Text that starts with a stop character, such as ")", gives an empty name and is
// not consumed.
std::string takeName(std::string_view& text) {
    text = strings::trim(text);
    const std::string_view name = text.substr(0, text.find_first_of(kNotInName));
    text = strings::trim(text.substr(name.size()));
    return std::string(name);
}

// The comma is optional, and at the end of the text the name is empty.
std::string takeFurtherName(std::string_view& text) {
    if (text.starts_with(','))
        text.remove_prefix(1);
    return takeName(text);
}

/// A child that is neither a template nor an item, and stays where it is.
bool isFixture(const rml::Element& element) {
    return element.GetTagName() == "scrollbarvert" || element.GetTagName() == "scrollbarhoriz" ||
           element.GetId() == kLoadingSpinnerId;
}

rml::ElementMap templatesAmongChildren(const rml::Element& element) {
    rml::ElementMap templates;
    int position = 0;
    for (const Ref<rml::Element>& child : element.Children()) {
        if (isFixture(*child))
            continue;
        // The position counts each template, named or not: an unnamed child, one named "x" and
        // another unnamed one get "1", "x" and "3".
        const std::string id = child->GetAttribute(kTemplateId.text(), std::to_string(++position));
        // Written back so that copies carry the id, by which obtainItem recognizes them later.
        child->SetAttribute(kTemplateId.text(), id);
        templates[id] = child;
    }
    return templates;
}

void emptyButForFixtures(rml::Element& element) {
    // A copy of the list, which holds the children while the element is emptied.
    const std::vector<Ref<rml::Element>> children = element.Children();
    element.RemoveAllChildren();
    for (const Ref<rml::Element>& child : children) {
        if (isFixture(*child))
            element.AppendChild(child);
    }
}

/// Keeps one child of an element for each entry of a source, and reuses children by position.
class Repeat final : public Object {
public:
    Repeat(BindSite site, RepeatSpec spec, Ref<BindingExpression> source)
        : _site(std::move(site)), _spec(std::move(spec)), _source(std::move(source)) {}

    void start() {
        // The captured reference keeps the object alive until the unbind.
        binding().addElementUnbindListener(_site.element, [self = Ref(this)] { self->stop(); }).keep();
        binding()._handleListeners(_site, {_source}, [self = Ref(this)] { self->refresh(); });
        // The listeners are already in place, so a source that is invalid now can still render
        // after a change.
        if (!refresh())
            log::error("Not a valid binding: %s", _site.value);
    }

private:
    RMLBinding& binding() const { return *_site.binding; }

    void stop() {
        // Checked between items and rounds, because binding an item may unbind the whole repeat.
        _stopped = true;
        _entryListener.disconnect();
    }

    /// A change that comes in the middle of a render, from an item or while the first bind yields, is taken after it.
    bool refresh() {
        // Declared first and so released last: an unbind during the render may drop the other
        // references while the flag below still has to be reset.
        const Ref<Repeat> alive(this);
        _stale = true;
        // A nested call only leaves its mark in _stale, and the outer loop picks it up.
        if (std::exchange(_rendering, true))
            return true;
        const ScopeExit done([this] { _rendering = false; });
        bool rendered = true;
        for (int round = 0; _stale && !_stopped && round < kMaxRendersInARow; ++round) {
            const Value source = _source->evaluate(*_site.scope);
            listenToEntries(source);
            // Cleared before the render, so that a change made during it marks the result as stale
            // again.
            _stale = false;
            rendered = _bindTableToElement(source);
        }
        if (_stale && !_stopped && !std::exchange(_toldUnsettled, true))
            log::warning("qd-repeat stopped after %s renders in a row, as its items keep changing its source: %s",
                         kMaxRendersInARow, _site.value);
        return rendered;
    }

    void listenToEntries(const Value& source) {
        const Ref<Watcher> watcher = watcherOf(source);
        // The same table keeps its listener; only a different one needs a new connection.
        if (watcher == _watched)
            return;
        _watched = watcher;
        _entryListener = watcher ? watcher->addListener(guard([this] { refresh(); })) : Connection();
    }

    bool _bindTableToElement(const Value& source) {
        // The entries are resolved before anything is touched, so an invalid source leaves the
        // current items standing.
        const auto entries = Iteration::EntriesOf(source);
        if (!entries) {
            log::error("Not a valid table or iterate function: %s", source);
            return false;
        }
        // Must come before the cursor is set, since the first call may empty the element.
        const rml::ElementMap templates = obtainTemplates();
        Ref<rml::Element> cursor = _site.element->GetFirstChild();
        int index = 0;
        for (const Iteration::Entry& entry : *entries) {
            // An entry that names no template uses "1", the id of an unnamed first child.
            const std::string id = entry.value[kTemplateId].text("1");
            const auto found = templates.find(id);
            if (found == templates.end()) {
                log::error("No template defined");
                log::error("No template to render qd-repeat attribute");
                return false;
            }
            const Ref<rml::Element> item = obtainItem(cursor, id, *found->second);
            binding().bind(item, itemScope(entry, ++index), found->second);
            // The unbind ended the render, which is not an error of the source.
            if (_stopped)
                return true;
            cursor = item->GetNextSibling();
        }
        while (cursor)
            cursor = discard(cursor);
        return true;
    }

    /// All the copies of a repeat that is itself part of a template share the templates inside that one.
    rml::ElementMap obtainTemplates() const {
        // Inside a template the children of the pattern are used and left in place, because later
        // copies need them. Otherwise the element's own children are removed once they are stored.
        const Ref<rml::Element>& holder = _site.templateElement ? _site.templateElement : _site.element;
        if (const rml::ElementMap* known = binding().getTemplates(holder))
            return *known;
        const rml::ElementMap templates = templatesAmongChildren(*holder);
        binding().setTemplates(holder, templates);
        if (!_site.templateElement) {
            binding().unbindChildren(holder, true);
            emptyButForFixtures(*holder);
        }
        return templates;
    }

    Ref<rml::Element> obtainItem(Ref<rml::Element> cursor, std::string_view id, const rml::Element& pattern) const {
        // With children of ids 1, 1, 2 and entries of ids 1, 2, the second entry discards the
        // second child and reuses the third. Once the cursor runs out, copies are appended at the
        // end.
        while (cursor && cursor->GetAttribute(kTemplateId.text()) != id)
            cursor = discard(cursor);
        if (cursor) {
            // The child still holds the bindings of its former entry.
            binding().unbind(cursor, true);
            return cursor;
        }
        Ref<rml::Element> copy = pattern.Clone();
        _site.element->AppendChild(copy);
        return copy;
    }

    /// Returns the child after it.
    Ref<rml::Element> discard(const Ref<rml::Element>& child) const {
        // Read before the child is removed, after which it would have no sibling to give.
        Ref<rml::Element> next = child->GetNextSibling();
        if (!isFixture(*child)) {
            binding().unbind(child, true);
            child->RemoveFromParent();
        }
        return next;
    }

    // Names left out of the attribute are not defined. The index starts at 1, as the caller
    // increments it first.
    Ref<Scope> itemScope(const Iteration::Entry& entry, int index) const {
        Value names{{_spec.valueName, entry.value}};
        if (!_spec.keyName.empty())
            names.set(_spec.keyName, entry.key);
        if (!_spec.indexName.empty())
            names.set(_spec.indexName, index);
        return make<Scope>(names, _site.scope);
    }

    BindSite _site;
    RepeatSpec _spec;
    Ref<BindingExpression> _source;
    Ref<Watcher> _watched;
    Connection _entryListener;
    bool _rendering = false;
    bool _stale = false;
    bool _stopped = false;
    bool _toldUnsettled = false;
};

RMLBinding::HandlerResult _bindRepeat(const BindSite& site) {
    const std::optional<RepeatSpec> spec = RMLBinding::UnpackRepeatStr(site.value);
    if (!spec)
        log::error("Not a valid \"qd-repeat\" binding: %s", site.value);
    else if (const Ref<BindingExpression> source = BindingExpression::Parse(spec->source))
        make<Repeat>(site, *spec, source)->start();
    else
        log::error("Not a valid binding: %s", site.value);
    // The children are templates rather than content, so they stay unbound even when the attribute
    // is invalid.
    return RMLBinding::IGNORE_CHILDREN;
}

} // namespace

std::optional<RepeatSpec> RMLBinding::UnpackRepeatStr(std::string_view text) {
    // Tries each comma as the end of the source until the rest is made up of names alone. In
    // "range(1, 5), n" the first comma leaves "), n" after "5" and fails; the second gives the
    // source "range(1, 5)" and the name "n".
    for (std::size_t comma = text.find(','); comma != text.npos; comma = text.find(',', comma + 1)) {
        std::string_view rest = text.substr(comma + 1);
        // The braces matter: they guarantee evaluation from left to right, and each call consumes
        // part of the rest.
        const RepeatSpec spec{std::string(strings::trim(text.substr(0, comma))), takeName(rest), takeFurtherName(rest),
                              takeFurtherName(rest)};
        if (rest.empty() && !spec.valueName.empty())
            return spec.source.empty() ? std::nullopt : std::optional(spec);
    }
    return std::nullopt;
}

void BindRepeat::Register() {
    RMLBinding::AddTagHandler(RMLBinding::kAnyTag, "qd-repeat", _bindRepeat);
    RMLBinding::IgnoreBindChildrenOnAttr("qd-repeat");
}

} // namespace veldrane
