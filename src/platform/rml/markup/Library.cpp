/*
 * Finds, parses and caches the pages and style sheets that documents and components are made from.
 * A request reads the file's text and parses it only if it differs from the cached text; a pinned
 * document skips even the reading. Parsing moves titles, styles and scripts out of the tree into
 * the Page and leaves the body. Pages are shared and constant, so a caller's page lives on after a
 * newer one replaces it in the cache. The library also keeps weak references to the contexts,
 * whose documents it closes at shutdown.
 */
#include "platform/rml/markup/Library.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "platform/device/Device.h"
#include "platform/rml/Context.h"
#include "platform/rml/Hooks.h"
#include "platform/rml/style/RuleSet.h"
#include "platform/storage/FileManager.h"

#include <algorithm>

namespace veldrane::rml {

namespace {

constexpr std::string_view kDefaultRules = R"(
    body { height: 100%; }
    head, link, style, script, title, data { display: none; }
    span, val, time, a, b, i, em, strong, br { display: inline; }
    b, strong, h1, h2, h3, h4, h5, h6 { font-weight: bold; }
    i, em { font-style: italic; }
    img, input, textarea { display: inline-block; }
    input, textarea { vertical-align: middle; }
    tableview { position: relative; }
    input, textarea, iframe, tableview { overflow: hidden; }
    progress { height: 12pt; }
    iframe { height: 100%; }
    tableview { scroll-mode: vertical; }
    tableview > div { width: 100%; }
    .hide { display: none !important; }
)";

std::optional<std::string> readContent(std::string_view name) {
    return platform::FileManager::GetInstance().readContent(name);
}

/// Notes an element that describes the page, and returns whether it is one. A link to a component needs no note, since
/// components are found by name.
bool describes(Page& page, const MarkupNode& node) {
    if (node.tag == "title")
        page.title = node.ownText();
    else if (node.tag == "style")
        page.styles.push_back({.sheet = StyleSheet::FromText(node.ownText(), page.file, node.line)});
    else if (node.tag == "link" && !node.attribute("href").ends_with(".rml"))
        page.styles.push_back({.href = std::string(node.attribute("href")), .line = node.line});
    else if (node.tag == "script" && !node.attribute("src").empty())
        page.scripts.emplace_back(node.attribute("src"));
    else
        return node.tag == "head" || node.tag == "link" || node.tag == "script";
    return true;
}

/// Moves what describes the page out of the tree.
void takeHead(Page& page, MarkupNodes& nodes) {
    // Children go first, because erasing a `head` destroys its subtree, and the styles and scripts
    // in it must have been noted by then. This also collects a `style` that stands deep in the
    // body.
    for (MarkupNode& node : nodes)
        takeHead(page, node.children);
    std::erase_if(nodes, [&](const MarkupNode& node) { return describes(page, node); });
}

/// Steps into the element of that tag, if the node has one.
void unwrap(MarkupNode& node, std::string_view tag) {
    const auto found = std::ranges::find(node.children, tag, &MarkupNode::tag);
    if (found == node.children.end())
        return;
    // The child lives inside the node's own children, so it is moved out before the assignment
    // destroys them.
    MarkupNode inner = std::move(*found);
    node = std::move(inner);
}

} // namespace

std::shared_ptr<const Page> Page::Parse(std::string_view text, std::string file) {
    auto nodes = parseMarkup(text, file);
    if (!nodes)
        return nullptr;
    auto page = std::make_shared<Page>();
    page->file = std::move(file);
    page->body.children = std::move(*nodes);
    // Needs the file name set above, which labels the style sheets, and must precede the
    // unwrapping, which throws away the siblings of `body`, the head among them.
    takeHead(*page, page->body.children);
    unwrap(page->body, "rml");
    unwrap(page->body, "body");
    return page;
}

Library::Library() : _defaults(StyleSheet::FromText(kDefaultRules, "default style")) {}

std::shared_ptr<const Page> Library::page(std::string_view file, std::string text) {
    auto& entry = _pages[std::string(file)];
    // Malformed text leaves a null result, so it is parsed, and its error logged, again on the
    // next request even when unchanged.
    if (!entry.result || entry.text != text) {
        entry.result = Page::Parse(text, std::string(file));
        entry.text = std::move(text);
    }
    return entry.result;
}

std::shared_ptr<const Page> Library::document(std::string_view name) {
    if (const auto pinned = _pinned.find(name); pinned != _pinned.end())
        return pinned->second;
    if (auto text = readContent(name))
        return page(name, std::move(*text));
    // The comparison keeps a name that stands in for itself from recursing.
    if (const auto standIn = ScriptHost::GetInstance().standInFor(name); standIn && *standIn != name)
        return document(*standIn);
    log::error("Cannot find the document '%s'", name);
    return nullptr;
}

std::shared_ptr<const Page> Library::component(std::string_view name) {
    const std::string file = std::string(name) + (name.ends_with(".rml") ? "" : ".rml");
    // For "button" this tries "c_button.rml" and then "button.rml". The page is cached under the
    // name that was found.
    for (const std::string& candidate : {"c_" + file, file}) {
        if (auto text = readContent(candidate))
            return page(candidate, std::move(*text));
    }
    log::error("Cannot find the component '%s'", name);
    return nullptr;
}

Ref<const StyleSheet> Library::linkedSheet(std::string name) {
    std::optional<std::string> text;
    if (platform::Device::GetInstance().description().layout == platform::DeviceLayout::Tablet) {
        std::string variant = strings::replaceAll(name, ".rcss", ".tablet.rcss");
        // On a tablet, "menu.tablet.rcss" wins over "menu.rcss". Taking over its name gives the
        // variant a cache entry and messages of its own.
        if ((text = readContent(variant)))
            name = std::move(variant);
    }
    if (!text && !(text = readContent(name)))
        return {};
    auto& entry = _sheets[name];
    if (!entry.result || entry.text != *text)
        entry = {*text, StyleSheet::FromText(*text, name)};
    return entry.result;
}

Ref<const StyleSheet> Library::styleSheetOf(const Page& page) {
    // Starting from an empty sheet means that a page without styles gets an empty sheet and not
    // null.
    Ref<const StyleSheet> combined = make<StyleSheet>();
    for (const Page::Style& style : page.styles) {
        if (const Ref<const StyleSheet> sheet = style.sheet ? style.sheet : linkedSheet(style.href))
            combined = combined->CombineStyleSheet(*sheet);
        else
            log::error("%s:%s: cannot find the style sheet '%s'", page.file, style.line, style.href);
    }
    return combined;
}

bool Library::pin(std::string_view name) {
    auto found = document(name);
    if (found)
        _pinned[std::string(name)] = found;
    return found != nullptr;
}

bool Library::repin(std::string_view name) {
    // The old pin must go first, or document() would return it without reading. If the new lookup
    // fails, the name stays unpinned.
    if (const auto pinned = _pinned.find(name); pinned != _pinned.end())
        _pinned.erase(pinned);
    return pin(name);
}

void Library::addContext(Context& context) {
    // Clears out dead contexts here, so that the list does not grow as contexts come and go.
    std::erase_if(_contexts, [](const Weak<Context>& known) { return known.expired(); });
    _contexts.emplace_back(&context);
}

void Library::shutdown() {
    // The list is emptied before the loop, so closing a document may add a context without
    // disturbing the iteration, and a second call finds nothing to do. The lock keeps the context
    // alive while it closes.
    for (const Weak<Context>& known : std::exchange(_contexts, {})) {
        if (const Ref<Context> context = known.lock())
            context->closeAll();
    }
}

} // namespace veldrane::rml
