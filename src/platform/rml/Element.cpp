/*
 * Keeps the element tree of a document: it finds elements, moves nodes about, copies subtrees and
 * swaps an element's content. Lookups read one node list per element, mostly through `elementFrom`
 * and `findDescendant`, which step over text. Edits of that list go through `insertNode` and
 * `unlink`, which between them keep parent, owner and position right and mark style and layout as
 * stale. Whoever calls `unlink` must hold the node, and afterwards has the context drop a focus
 * that was lost with it. Elements that carry fields also register with their document, so that
 * they can be released when it unloads.
 */
#include "base/Log.h"
#include "base/Strings.h"
#include "platform/rml/Context.h"
#include "platform/rml/Listeners.h"
#include "platform/rml/animation/Animator.h"
#include "platform/rml/elements/ElementFactory.h"
#include "platform/rml/layout/Layout.h"
#include "platform/rml/markup/TreeBuilder.h"
#include "platform/rml/paint/Painter.h"
#include "platform/rml/style/Cascade.h"

namespace veldrane::rml {

namespace {

std::shared_ptr<const ComputedStyle> initialStyle() {
    static const auto style = std::make_shared<const ComputedStyle>();
    return style;
}

std::vector<Ref<Element>> descendantsWhere(const Element& root, FunctionRef<bool(const Element&)> wanted) {
    std::vector<Ref<Element>> found;
    // The visitor returns false even on a match, so the walk does not stop early and covers the
    // whole subtree.
    root.findDescendant([&](Element& element) {
        if (wanted(element))
            found.emplace_back(&element);
        return false;
    });
    return found;
}

// Levels of elements below this one. An element with no child elements gives 0, and text adds
// nothing.
int heightOf(const Element& element) {
    int height = 0;
    for (const Ref<Node>& node : element.nodes()) {
        if (const Element* child = node->asElement())
            height = std::max(height, heightOf(*child) + 1);
    }
    return height;
}

} // namespace

// `_isBlank` is worked out from `_text`, since the parameter has been moved from by then. `_text`
// must therefore stay declared before `_isBlank`.
TextNode::TextNode(std::string text) : Node(true), _text(std::move(text)), _isBlank(strings::trim(_text).empty()) {}

ElementState::ElementState() : style{initialStyle()} {}

ElementState::~ElementState() = default;

DocumentState::DocumentState() = default;

DocumentState::~DocumentState() = default;

Element::Element(std::string tag, Document* owner)
    : Node(false), _tag(std::move(tag)), _owner(owner), _state(std::make_unique<ElementState>()) {}

Element::~Element() {
    // A child outlives this element when someone else holds a `Ref` to it. It then becomes the
    // root of a detached tree and must not point back here.
    for (const Ref<Node>& node : _nodes) {
        node.get()->_parent = nullptr;
        if (Element* child = node.get()->asElement())
            child->_state->style.dirt = StyleDirt::SubtreeRules;
    }
}

Ref<Document> Element::GetOwnerDocument() const {
    return _owner.lock();
}

Ref<Context> Element::GetContext() const {
    return owner() ? owner()->context() : nullptr;
}

Element* Element::elementFrom(std::size_t index, int step) const {
    // Stepping back from 0 wraps around, past the end.
    for (; index < _nodes.size(); index += static_cast<std::size_t>(step)) {
        if (Element* element = _nodes[index]->asElement())
            return element;
    }
    return nullptr;
}

Ref<Element> Element::GetFirstChild() const {
    return elementFrom(0, 1);
}

Ref<Element> Element::GetLastChild() const {
    // With no nodes, `size() - 1` wraps to the largest `size_t`, so the loop in `elementFrom`
    // never starts and the result is null.
    return elementFrom(_nodes.size() - 1, -1);
}

Ref<Element> Element::GetNextSibling() const {
    return parent() ? parent()->elementFrom(_index + 1, 1) : nullptr;
}

Ref<Element> Element::GetPreviousSibling() const {
    return parent() ? parent()->elementFrom(_index - 1, -1) : nullptr;
}

Ref<Element> Element::GetChild(std::size_t index) const {
    Element* child = elementFrom(0, 1);
    // With the nodes text, A, text, B, `GetChild(1)` starts at A in position 1, searches on from
    // position 2 and finds B in position 3. An index past the last element gives null.
    for (; child && index > 0; --index)
        child = elementFrom(child->_index + 1, 1);
    return child;
}

std::size_t Element::GetNumChildren() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(_nodes, [](const Ref<Node>& node) { return !node->isText(); }));
}

Ref<Element> Element::NextChild(const Ref<Element>& child) const {
    // A child that was detached during the walk has no next sibling, so the walk ends there. Use
    // `Children` when the loop changes the tree.
    return child ? child->GetNextSibling() : GetFirstChild();
}

std::vector<Ref<Element>> Element::Children() const {
    std::vector<Ref<Element>> children;
    for (Element* child = elementFrom(0, 1); child; child = elementFrom(child->_index + 1, 1))
        children.emplace_back(child);
    return children;
}

bool Element::Contains(const Element& other) const {
    const Element* current = &other;
    // Climbs by `host`, so an iframe also contains the elements of the document that it shows.
    while (current && current != this)
        current = current->host();
    return current != nullptr;
}

bool Element::isAttached() const {
    const Element* root = this;
    // Climbs by `parent` and not by `host`, so the walk ends at the element's own document even
    // when an iframe shows that document.
    while (root->parent())
        root = root->parent();
    return root == owner();
}

int Element::depth() const {
    int count = 0;
    for (const Element* ancestor = host(); ancestor; ancestor = ancestor->host())
        ++count;
    return count;
}

Element* Element::findDescendant(FunctionRef<bool(Element&)> visit) const {
    // `visit` must not change the tree, because this loop iterates the live list. The element on
    // which the search starts is not visited itself.
    for (const Ref<Node>& node : _nodes) {
        Element* child = node.get()->asElement();
        if (!child)
            continue;
        if (Element* found = visit(*child) ? child : child->findDescendant(visit))
            return found;
    }
    return nullptr;
}

Ref<Element> Element::GetElementById(std::string_view id) const {
    // Elements without an id have an empty `_id`, so an empty search would otherwise match the
    // first of them.
    return id.empty() ? nullptr : findDescendant([&](const Element& element) { return element._id == id; });
}

std::vector<Ref<Element>> Element::GetElementsByTagName(std::string_view tag) const {
    return descendantsWhere(*this, [&](const Element& element) { return element._tag == tag; });
}

std::vector<Ref<Element>> Element::GetElementsByClassName(std::string_view name) const {
    return descendantsWhere(*this, [&](const Element& element) { return element.IsClassSet(name); });
}

Ref<Element> Element::GetChildByAttr(std::string_view name, std::string_view value) {
    const auto matches = [&](const Element& element) { return element.GetAttribute(name) == value; };
    return matches(*this) ? this : findDescendant(matches);
}

Ref<Element> Element::GetChildByIdPath(const std::vector<std::string>& ids) {
    Ref<Element> current = this;
    for (const std::string& id : ids) {
        // The first id is looked up below this element even if it is an iframe; only elements
        // found on the way are entered. An empty path returns this element, and an id that is not
        // found ends the search with null.
        const Ref<Element> content = current == this ? nullptr : current->GetContentDocument();
        current = (content ? content : current)->GetElementById(id);
        if (!current)
            break;
    }
    return current;
}

void Element::setOwner(Document* document) {
    if (owner() != document) {
        _owner = document;
        // Both registrations are kept per document. The flags are cleared first because
        // `releaseAtUnload` does nothing while its flag is set.
        if (std::exchange(_state->wantsFrames, false))
            requestFrames();
        if (std::exchange(_state->isHolder, false))
            releaseAtUnload();
    }
    // Layout results are dropped even when the owner stays the same, since a move within one
    // document also puts the subtree in a new place.
    Box& box = _state->box;
    box.isDirty = true;
    box.isIsolated = box.isLaidOut = false;
    box.contentWidths.reset();
    box.measured.reset();
    for (Element* child = elementFrom(0, 1); child; child = elementFrom(child->_index + 1, 1))
        child->setOwner(document);
}

void Element::renumberFrom(std::size_t index) {
    // Keeps the rule that `_nodes[i]` has `_index` i, on which sibling lookups, `InsertBefore` and
    // `unlink` rely.
    for (; index < _nodes.size(); ++index)
        _nodes[index].get()->_index = index;
    layout::invalidateContent(*this);
}

// The node must have no parent any more, and `index` may be at most `_nodes.size()`, which
// appends. The node is moved into the list last, because the lines before still use it.
void Element::insertNode(Ref<Node> node, std::size_t index) {
    node->_parent = this;
    if (Element* child = node->asElement()) {
        child->setOwner(owner());
        cascade::invalidate(*child, StyleDirt::SubtreeRules);
    }
    _nodes.insert(_nodes.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
    renumberFrom(index);
}

void Element::appendNode(Ref<Node> node) {
    insertNode(std::move(node), _nodes.size());
}

/// The caller holds the node.
void Element::unlink(Node& node) {
    node._parent = nullptr;
    if (Element* child = node.asElement())
        cascade::invalidate(*child, StyleDirt::SubtreeRules);
    // Erasing drops the list's reference while `node._index` is still read below, hence the need
    // for the caller to hold the node. That old position now belongs to the node's successor, the
    // first one to renumber.
    _nodes.erase(_nodes.begin() + static_cast<std::ptrdiff_t>(node._index));
    renumberFrom(node._index);
}

std::vector<Ref<Node>> Element::takeNodes() {
    // The copy holds the nodes while they are unlinked and keeps their order. Taking them from the
    // back leaves nothing to renumber.
    std::vector<Ref<Node>> taken = _nodes;
    while (!_nodes.empty())
        unlink(*_nodes.back());
    return taken;
}

void Element::replaceNodes(std::vector<Ref<Node>> nodes) {
    // Keeps the old nodes alive until the focus has been checked.
    const std::vector<Ref<Node>> old = takeNodes();
    for (Ref<Node>& node : nodes)
        appendNode(std::move(node));
    _state->marquee.reset();
    if (!old.empty())
        dropLostFocus();
}

void Element::dropLostFocus() const {
    if (const Ref<Context> context = GetContext())
        context->dropLostFocus();
}

bool Element::InsertBefore(const Ref<Element>& child, const Ref<Element>& adjacent) {
    // `child` may refer to a `Ref` that the move itself changes, so a copy keeps the element alive
    // throughout.
    const Ref<Element> held = child;
    // The deepest element would end up at `depth() + 1 + heightOf(*held)`. With a depth of 3 and a
    // height of 2 that is 6, so the test lets nothing get deeper than `kMaxDepth`. Documents
    // cannot be inserted either.
    if (held->Contains(*this) || held.get() == held->owner() || depth() + heightOf(*held) >= kMaxDepth) {
        log::error("<%s> cannot go into <%s>: it would hold itself or be nested too deeply", held->_tag, _tag);
        return false;
    }
    // Must come before the unlinking: an element placed before itself would lose its parent, fail
    // the test on `adjacent` below and land at the end.
    if (held == adjacent && held->parent() == this)
        return true;
    const Ref<Element> former = held->parent();
    if (former)
        former->unlink(*held);
    // `adjacent->_index` is read after the unlinking has renumbered the list. Moving A before C in
    // A, B, C finds C at 1 and gives B, A, C; the earlier index 2 would give B, C, A.
    insertNode(held, adjacent && adjacent->parent() == this ? adjacent->_index : _nodes.size());
    if (former)
        former->dropLostFocus();
    return true;
}

bool Element::RemoveChild(const Ref<Element>& child) {
    const Ref<Element> held = child;
    if (!held || held->parent() != this)
        return false;
    unlink(*held);
    dropLostFocus();
    return true;
}

bool Element::RemoveFromParent() {
    return parent() && parent()->RemoveChild(this);
}

void Element::RemoveAllChildren() {
    replaceNodes({});
}

Ref<Element> Element::Clone() const {
    const Ref<Element> copy = createElement(_tag, owner());
    for (const auto& [name, value] : _attributes) {
        copy->storeAttribute(name, value);
        copy->onAttributeChanged(name);
    }
    // Assigned after the attributes, so it replaces whatever their handlers wrote there. Fields
    // and a marquee are not copied.
    copy->_state->style.local = _state->style.local;
    for (const Ref<Node>& node : _nodes) {
        if (const Element* child = node->asElement())
            copy->appendNode(child->Clone());
        else
            copy->appendNode(make<TextNode>(static_cast<const TextNode&>(*node).text()));
    }
    return copy;
}

Ref<Element> Element::appendFragment(const Ref<Element>& fragment) {
    if (!fragment)
        log::critical("assertion failed!");
    return fragment && AppendChild(fragment) ? fragment : nullptr;
}

Ref<Element> Element::AppendChildFromRML(const Markup& rml, bool dontWrapWithDiv) {
    return appendFragment(owner() ? owner()->CreateFragmentFromRML(rml, dontWrapWithDiv) : nullptr);
}

Ref<Element> Element::AppendChildFromComponent(std::string_view name, bool dontWrapWithDiv) {
    return appendFragment(owner() ? owner()->CreateFragmentFromComponent(name, dontWrapWithDiv) : nullptr);
}

bool Element::SetInnerRML(const Markup& rml) {
    const std::optional<Markup> replacement = ScriptHost::GetInstance().replaceInnerRML(rml);
    // The new content is built completely before the old is touched, so a failure leaves the
    // element unchanged.
    auto content = buildContent(*this, (replacement ? *replacement : rml).str());
    if (content)
        replaceNodes(std::move(*content));
    return content.has_value();
}

Markup Element::GetInnerRML() const {
    return Markup::trusted(writeContent(*this));
}

void Element::SetInnerText(std::string_view text) {
    const bool isSame = _nodes.size() == 1 && _nodes[0]->isText() && static_cast<TextNode&>(*_nodes[0]).text() == text;
    // The same text keeps its node and costs no layout. With a marquee the nodes are replaced all
    // the same, because `replaceNodes` is what ends the marquee.
    if (isSame && !_state->marquee)
        return;
    if (text.empty())
        replaceNodes({});
    else
        replaceNodes({make<TextNode>(std::string(text))});
}

void Element::SetInnerMarqueeText(std::string_view text, double speed) {
    // While the text stays the same, only the speed changes and the running marquee keeps its
    // state. A new one is created after `replaceNodes`, which would reset it.
    if (!_state->marquee || GetInnerText() != text) {
        replaceNodes({make<TextNode>(std::string(text))});
        _state->marquee.emplace();
    }
    _state->marquee->speed = speed;
    requestFrames();
}

std::optional<double> Element::GetMarqueeSpeed() const {
    return _state->marquee ? std::optional(_state->marquee->speed) : std::nullopt;
}

void Element::SetLocalizedText(std::string_view key, const Value& values) {
    SetInnerText(ScriptHost::GetInstance().localize(key, values));
}

std::string Element::GetInnerText() const {
    std::string text;
    for (const Ref<Node>& node : _nodes)
        text += node->isText() ? static_cast<const TextNode&>(*node).text() : node->asElement()->GetInnerText();
    return text;
}

void Element::Print() const {
    log::info("%s", GetInnerRML().str());
}

Ref<Document> Element::LoadDocument(std::string_view /*name*/, Value /*parameters*/) {
    return {};
}

Ref<Document> Element::GetContentDocument() const {
    // `GetChildByIdPath` takes the empty result to mean that it should search on in the same tree.
    return {};
}

Value Element::getField(Key key) const {
    const Value field = _fields[key];
    // A field that was set under "id" hides the element's own id.
    return field.isAbsent() && key == "id"_k ? Value(_id) : field;
}

bool Element::setField(Key key, const Value& value) {
    _fields.set(key, value);
    releaseAtUnload();
    return true;
}

void Element::releaseAtUnload() {
    // Lists an element once per owner. Without an owner the test stops before the flag is set, so
    // a later call can still register.
    if (!owner() || std::exchange(_state->isHolder, true))
        return;
    auto& holders = owner()->documentState().holders;
    // Dead entries are cleared out only when the list is full, which keeps the cost per call low.
    // If 3 of 8 have expired, 5 remain and room is made for 10; if 6 have, 2 remain and the
    // capacity of 8 is kept.
    if (holders.size() == holders.capacity()) {
        std::erase_if(holders, [](const Weak<Element>& holder) { return holder.expired(); });
        holders.reserve(2 * holders.size());
    }
    holders.emplace_back(this);
}

void Element::releaseResources() {
    if (_listeners)
        _listeners->clear();
    // Fields may refer back to this element, directly or through others, and would then keep it
    // alive.
    _fields = {};
    _state->particles.reset();
}

} // namespace veldrane::rml
