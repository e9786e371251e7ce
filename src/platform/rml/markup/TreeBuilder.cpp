/*
 * Builds live elements from parsed markup and writes elements back as markup. A TreeBuilder
 * recurses between fill and append, passing along a Place that tells the file for messages, the
 * depth and whether text may be translated. A component is expanded in place from its own page,
 * after which the `data` children of its tag are merged into the named slots. Limits and
 * self-inclusion make a call return false, which passes up through the callers and abandons the
 * build, while a missing component or slot is logged and skipped.
 */
#include "platform/rml/markup/TreeBuilder.h"

#include "base/Log.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "platform/device/TranslationEngine.h"
#include "platform/rml/ElementState.h"
#include "platform/rml/elements/ElementFactory.h"
#include "platform/rml/markup/Library.h"

namespace veldrane::rml {

namespace {

constexpr std::string_view kInnerMarkup = "inner markup";

bool forbidsTranslation(const Element& element) {
    return element.GetTagName() == "val" || element.HasAttribute("donttranslate");
}

// Asks the ancestors too. It serves where building starts or lands inside an existing tree, since
// a Place knows just the elements that were passed on the way down.
bool translatesWithin(const Element& element) {
    return !forbidsTranslation(element) && (!element.parent() || translatesWithin(*element.parent()));
}

bool isBlank(const MarkupNode& node) {
    return node.isText() && strings::trim(node.text).empty();
}

Element* findSlot(const Element& scope, std::string_view name) {
    return scope.findDescendant([&](const Element& element) {
        const std::string* own = element.FindAttribute("name");
        return own && *own == name;
    });
}

/// Turns parsed markup into elements, translating text and expanding components on the way.
class TreeBuilder {
public:
    explicit TreeBuilder(Document* document) : _document(document) {}

    /// Where in the tree, and from which file, nodes are being built.
    struct Place {
        std::string_view file;
        int depth = 0;
        bool translates = true;
    };

    bool fill(Element& element, const MarkupNode& node, Place place) {
        // Attributes come first because `donttranslate` is one of them. The Place is a copy, so
        // the changes below affect what this element holds and not its siblings.
        setAttributes(element, node, place);
        place.translates = place.translates && !forbidsTranslation(element);
        ++place.depth;
        if (node.tag == "component" && !node.attribute("src").empty())
            return expand(element, node, place);
        if (node.tag != "textarea")
            return append(element, node.children, place);
        // The text of a textarea becomes its value and not child nodes.
        if (!node.children.empty())
            element.SetValue(node.ownText());
        return true;
    }

    bool append(Element& parent, const MarkupNodes& nodes, const Place& place) {
        // Stops at the first refusal, so later siblings are not built.
        return std::ranges::all_of(nodes, [&](const MarkupNode& node) { return append(parent, node, place); });
    }

private:
    /// Stops components that multiply each other.
    static constexpr int kMaxElements = 200'000;

    bool append(Element& parent, const MarkupNode& node, const Place& place) {
        if (node.isText())
            return appendText(parent, node.text, place);
        if (place.depth > kMaxDepth)
            return refuse(node, place, "markup is nested too deeply");
        // The count runs across all components of one build. If each component holds ten of the
        // next, five levels make about 100,000 elements and pass, while six make over a million
        // and are refused, though the nesting is shallow.
        if (++_elementCount > kMaxElements)
            return refuse(node, place, "markup has too many elements");
        const Ref<Element> element = createElement(node.tag, _document);
        // Appended before it is filled, so that depths and ancestors can be asked for while its
        // content is built.
        parent.appendNode(element);
        return fill(*element, node, place);
    }

    bool appendText(Element& parent, const std::string& text, Place place) {
        const std::string_view key = strings::trim(text);
        const std::string* translation =
            place.translates && !key.empty() ? platform::TranslationEngine::GetInstance().findText(key) : nullptr;
        if (!translation) {
            parent.appendNode(make<TextNode>(text));
            return true;
        }
        // Only the trimmed part is replaced, so blanks around it survive: "  Play " with the
        // translation "Spielen" gives "  Spielen ". They may separate the text from inline
        // neighbours.
        std::string translated = std::string(text).replace(text.find(key), key.size(), *translation);
        const bool hasTags = translated.find_first_of("<&") != std::string::npos;
        // A translation is final. Looking up its texts again could translate them twice, or
        // without end if one contains its own key.
        place.translates = false;
        // A translation with tags, such as "Press <b>OK</b>", becomes elements. One that does not
        // parse is shown literally, tags included.
        if (const auto nodes = hasTags ? parseMarkup(translated, key) : std::nullopt)
            return append(parent, *nodes, place);
        parent.appendNode(make<TextNode>(std::move(translated)));
        return true;
    }

    static void setAttributes(Element& element, const MarkupNode& node, const Place& place) {
        for (const auto& [name, value] : node.attributes) {
            if (name == "style")
                element.setStyleAttribute(value, place.file, node.line);
            else
                element.SetAttribute(node.tag == "component" && name == "src" ? "data-src" : name, value);
        }
    }

    bool expand(Element& element, const MarkupNode& node, const Place& place) {
        const std::shared_ptr<const Page> page = component(node.attribute("src"));
        // The library has logged the failure; the element stays empty and the build goes on.
        if (!page)
            return true;
        // Compares pages and not names, so two names that lead to the same page count as one.
        if (std::ranges::count(_expanding, page.get()) > 0)
            return refuse(node, place, "the component '" + std::string(node.attribute("src")) + "' includes itself");
        {
            _expanding.push_back(page.get());
            // The page is taken off the list before the slots are filled. A box placed in the slot
            // of another box is therefore allowed, while a box whose own file contains a box is
            // refused.
            const ScopeExit done([&] { _expanding.pop_back(); });
            if (!appendTrimmed(element, page->body.children, {page->file, place.depth, place.translates}))
                return false;
        }
        return fillSlots(element, element, node, place);
    }

    bool appendTrimmed(Element& parent, const MarkupNodes& nodes, const Place& place) {
        return std::ranges::all_of(nodes, [&](const MarkupNode& node) {
            // Leaves out the line breaks around the content of a component's file, which would
            // otherwise turn into spaces next to the component.
            const bool isOuter = &node == &nodes.front() || &node == &nodes.back();
            return (isOuter && isBlank(node)) || append(parent, node, place);
        });
    }

    /// A component's own rules go beneath those of the document, which can therefore restyle it.
    std::shared_ptr<const Page> component(std::string_view name) {
        // Null results are remembered too, so a missing component is looked up and logged once per
        // build.
        const auto [entry, isNew] = _components.try_emplace(std::string(name));
        if (!isNew)
            return entry->second;
        entry->second = Library::GetInstance().component(name);
        if (entry->second && _document) {
            const Ref<const StyleSheet> own = Library::GetInstance().styleSheetOf(*entry->second);
            // The document may have these rules from an earlier build, as when content is set
            // again later. Adding them each time would make the sheet grow.
            if (!_document->GetStyleSheet()->Includes(*own))
                _document->SetStyleSheet(own->CombineStyleSheet(*_document->GetStyleSheet()));
        }
        return entry->second;
    }

    /// Merges the `data` children of `source` into slots, which are sought below `scope` first.
    bool fillSlots(Element& component, Element& scope, const MarkupNode& source, const Place& place) {
        for (const MarkupNode& data : source.children) {
            if (data.tag != "data")
                continue;
            const std::string_view name = data.attribute("name");
            // Trying the scope first lets a `data` nested in another fill a slot inside the outer
            // one's slot, even if the same name occurs elsewhere in the component.
            Element* slot = findSlot(scope, name);
            if (!slot && !(slot = findSlot(component, name))) {
                log::warning("%s:%s: the component '%s' has no slot '%s'", place.file, data.line,
                             component.GetAttribute("data-src"), name);
                continue;
            }
            // A nested `data` may fall back to a slot that encloses this one and replace its
            // content, so the reference keeps this slot alive.
            const Ref<Element> held = slot;
            mergeAttributes(*slot, data, place);
            // The depth of the slot's children. With the component at depth 4, place.depth is 5,
            // and a slot at depth 7 gives 5 + 7 - 4 = 8.
            const int depth = place.depth + slot->depth() - component.depth();
            if (!mergeContent(*slot, data, {place.file, depth, place.translates && translatesWithin(*slot)}) ||
                !fillSlots(component, *slot, data, place))
                return false;
        }
        return true;
    }

    static void mergeAttributes(Element& slot, const MarkupNode& data, const Place& place) {
        for (const auto& [name, value] : data.attributes) {
            const std::string own = slot.GetAttribute(name);
            // Styles and classes add to the slot's own, so "btn" and "big" give "btn big". Other
            // attributes replace what the slot had.
            if (name == "style")
                slot.setStyleAttribute(own.empty() ? value : own + ";" + value, place.file, data.line);
            else
                slot.SetAttribute(name, name == "class" && !own.empty() ? own + " " + value : value);
        }
    }

    bool mergeContent(Element& slot, const MarkupNode& data, const Place& place) {
        // With nothing but blanks and nested `data`, the slot keeps its default content, in which
        // the nested ones then find their slots.
        if (std::ranges::all_of(data.children, [](const auto& node) { return node.tag == "data" || isBlank(node); }))
            return true;
        slot.replaceNodes({});
        return std::ranges::all_of(data.children,
                                   [&](const auto& node) { return node.tag == "data" || append(slot, node, place); });
    }

    static bool refuse(const MarkupNode& node, const Place& place, const std::string& reason) {
        log::error("%s:%s: %s", place.file, node.line, reason);
        return false;
    }

    Document* _document;
    std::map<std::string, std::shared_ptr<const Page>> _components;
    std::vector<const Page*> _expanding;
    int _elementCount = 0;
};

} // namespace

Ref<Document> buildDocument(const Page& page, Document::Source source, Context* context, Element* frame) {
    // Page::Parse leaves another tag, or none, on a page without a `body`. Such a page can still
    // serve as a component.
    if (page.body.tag != "body") {
        log::error("%s:1: the document has no body", page.file);
        return {};
    }
    const Ref<Document> document = make<Document>(std::move(source), context, frame);
    document->SetTitle(platform::TranslationEngine::GetInstance().localize(strings::trim(page.title)));
    // Must precede the filling, which puts the rules of components beneath this sheet.
    document->SetStyleSheet(Library::GetInstance().styleSheetOf(page));
    for (const std::string& script : page.scripts)
        document->addScript(script);
    if (TreeBuilder(document.get()).fill(*document, page.body, {page.file, document->depth()}))
        return document;
    document->Close();
    return {};
}

std::optional<std::vector<Ref<Node>>> buildContent(const Element& target, std::string_view rml) {
    const auto nodes = parseMarkup(rml, kInnerMarkup);
    const Ref<Element> holder = createElement("div", target.owner());
    // The holder has no parent, so depth and translation are taken from the target, as if the
    // nodes already stood there.
    const TreeBuilder::Place place{kInnerMarkup, target.depth() + 1, translatesWithin(target)};
    if (!nodes || !TreeBuilder(target.owner()).append(*holder, *nodes, place))
        return std::nullopt;
    return holder->takeNodes();
}

std::string writeContent(const Element& element) {
    std::string text;
    for (const Ref<Node>& node : element.nodes()) {
        const Element* child = node->asElement();
        if (!child) {
            text += Markup::escape(static_cast<const TextNode&>(*node).text()).str();
            continue;
        }
        text += "<" + child->GetTagName();
        // An expanded component is written with its content and `data-src`. Reading that back
        // gives a plain element and does not expand it again.
        for (const auto& [name, value] : child->GetAttributes())
            text += " " + name + "=\"" + Markup::escape(value).str() + "\"";
        text += child->HasChildNodes() ? ">" + writeContent(*child) + "</" + child->GetTagName() + ">" : " />";
    }
    return text;
}

} // namespace veldrane::rml
