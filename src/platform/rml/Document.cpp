/*
 * Runs a document's life from loading to unloading, along with its scope, attachments, style sheet
 * and frame updates. The stage moves from loaded through unloading to unloaded, and most life
 * cycle methods do nothing once it has left the first. `Close` hands the document to a `Remains`,
 * which empties the scope and attachments later, so handlers that are still running keep what they
 * use. Each frame, `update` refreshes styles and layout, advances elements, refreshes again and
 * then reports the changed sizes.
 */
#include "platform/rml/Document.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "platform/diagnostics/HeapProbe.h"
#include "platform/gfx/Window.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Context.h"
#include "platform/rml/elements/ElementFactory.h"
#include "platform/rml/layout/Layout.h"
#include "platform/rml/style/Cascade.h"

#include <set>

namespace veldrane::rml {

/// Keeps a closed document whole for the handler that closed it, and then breaks the cycles through its scope.
class Document::Remains final : public Object {
public:
    explicit Remains(Document& document) : _document(&document) {}
    ~Remains() override {
        Document& document = *_document.get();
        // Releases the attachments from last to first. Each leaves the list before it is
        // destroyed, so a destructor that looks up attachments finds a consistent list, and the
        // loop also catches those added on the way.
        while (!document._attachments.empty()) {
            const Ref<Object> last = std::move(document._attachments.back().second);
            document._attachments.pop_back();
        }
        const Ref<Table> scope = document._scope.table();
        // The copy keeps the values alive while the table is cleared. They are released when this
        // destructor returns, so code that runs then finds the scope empty rather than half
        // cleared.
        const Ref<Table> contents = scope ? scope->copy() : nullptr;
        if (scope)
            scope->clear();
        document._source.parameters = {};
    }

private:
    Ref<Document> _document;
};

Document::Document(Source source, Context* context, Element* frame)
    : Element("body", nullptr), _source(std::move(source)), _sheet(make<StyleSheet>()), _context(context),
      _frame(frame), _documentState(std::make_unique<DocumentState>()) {}

// Defined here because `DocumentState` is incomplete in the header, and `unique_ptr` needs the
// whole type to delete it.
Document::~Document() = default;

void Document::init() {
    // A document is its own owner, which the base constructor could not be told: it is given null.
    setOwner(this);
}

Context* Document::context() const {
    const Element* frame = _frame.get();
    if (IsUnloaded())
        return nullptr;
    // A document in an iframe asks the document around it, so it follows when that one moves to
    // another context.
    return frame && frame->owner() ? frame->owner()->context() : _context.get();
}

void Document::setContext(Context* context) {
    _context = context;
}

Object* Document::findAttached(const std::type_info& type) const {
    // Compares the `type_info` objects, not their addresses, since one type may have several of
    // them across libraries.
    const auto found = std::ranges::find_if(_attachments, [&](const auto& entry) { return *entry.first == type; });
    return found == _attachments.end() ? nullptr : found->second.get();
}

void Document::setAttached(const std::type_info& type, Ref<Object> object) {
    // Holds the old object until the new one is in place, so its destructor doesn't run in the
    // middle of the change.
    const Ref<Object> replaced = findAttached(type);
    std::erase_if(_attachments, [&](const auto& entry) { return *entry.first == type; });
    _attachments.emplace_back(&type, std::move(object));
}

void Document::finishLoading() {
    std::vector<std::string> ids;
    for (const Value& id : GetData()["id_search"_k].items())
        ids.push_back(id.text());
    // Done before the script and "load", so both can already use the elements that were found.
    _searched = GetElementsByIds(ids);
    protect([&] { ScriptHost::GetInstance().documentCreated(*this); });
    DispatchEvent("load");
}

void Document::Show(FocusStyle focus) {
    if (isClosing())
        return;
    const Ref<Document> self = this;
    _shown = true;
    // Showing a document again in another style also changes this: a modal one shown with
    // `Focused` stops being modal.
    _modal = focus == FocusStyle::Modal;
    if (focus != FocusStyle::None) {
        PullToFront();
        const Ref<Element> focused = context() ? context()->GetFocusElement() : nullptr;
        // Leaves the focus alone if it is already inside, so showing the document again does not
        // take it from a field being edited.
        if (!focused || !Contains(*focused))
            Focus();
    }
    DispatchEvent("show");
}

void Document::Hide() {
    // The exchange makes a second `Hide` do nothing. `_shown` is already false when
    // `dropLostFocus` runs, which is how the focus is judged lost, and "blur" comes before "hide".
    if (isClosing() || !std::exchange(_shown, false))
        return;
    const Ref<Document> self = this;
    _modal = false;
    if (context())
        context()->dropLostFocus();
    DispatchEvent("hide");
}

void Document::PullToFront() {
    // Restacking does nothing for a document that is not in the context's stack.
    if (Context* stack = _context.get())
        stack->restack(*this, true);
}

void Document::PushToBack() {
    if (Context* stack = _context.get())
        stack->restack(*this, false);
}

void Document::Close() {
    if (isClosing())
        return;
    const Ref<Document> self = this;
    // Set before any event, so a `Close` from an "unload" handler returns at once and the focus
    // counts as lost. `context()` still answers during this stage.
    _stage = Stage::Unloading;
    if (context())
        context()->dropLostFocus();
    DispatchEvent("unload");

    // By position, since releasing one element can run code that registers another.
    for (std::size_t i = 0; i < _documentState->holders.size(); ++i) {
        const Ref<Element> holder = _documentState->holders[i].lock();
        // An element that has since moved to another document keeps its resources.
        if (holder && holder->owner() == this)
            holder->releaseResources();
    }
    _stage = Stage::Unloaded;
    _shown = _modal = false;
    // Reads `_context` directly, because `context()` gives null once the stage is `Unloaded`.
    if (Context* stack = _context.get())
        stack->remove(*this);
    if (!Runtime::isShuttingDown())
        platform::HeapProbe::GetInstance().noteUnloadedDocument(_source.url, *this);
    Runtime::keepUntilFrameEnd(make<Remains>(*this));
}

Connection Document::AddUnloadListener(std::function<void()> callback) {
    return AddEventListener("unload", [callback = std::move(callback)](Event&) { callback(); });
}

void Document::SetPersistent(bool persistent) {
    persistent ? SetAttribute("persistent", true) : RemoveAttribute("persistent");
}

Ref<Element> Document::CreateElement(std::string_view tag) {
    return createElement(strings::lower(tag), this);
}

Ref<Element> Document::CreateFragmentFromRML(const Markup& rml, bool dontWrapWithDiv) {
    const Ref<Element> wrapper = CreateElement("div");
    wrapper->SetInnerRML(rml);
    // Without the wrapper only the first element is returned; any others in the markup stay behind
    // in the `div`.
    return dontWrapWithDiv ? wrapper->GetFirstChild() : wrapper;
}

Ref<Element> Document::CreateFragmentFromComponent(std::string_view name, bool dontWrapWithDiv) {
    return CreateFragmentFromRML(markup("<component src='{}' />", name), dontWrapWithDiv);
}

ElementMap Document::GetElementsByIds(const std::vector<std::string>& ids) const {
    std::set<std::string, std::less<>> wanted(ids.begin(), ids.end());
    wanted.erase("");
    ElementMap found;
    findDescendant([&](Element& element) {
        // Erasing succeeds once per id, so a later element with the same id is passed over. With
        // "a", "b" and "a" wanted, the set holds two ids, and the walk ends at the element that
        // supplies the second.
        if (wanted.erase(element.GetId()) > 0)
            found[element.GetId()] = &element;
        return wanted.empty();
    });
    return found;
}

std::optional<Markup> Document::GetElementRML(std::string_view id) const {
    const Ref<Element> element = GetElementById(id);
    // An element without content gives empty markup, which stays distinct from the empty result
    // for a missing element.
    return element ? std::optional(element->GetInnerRML()) : std::nullopt;
}

bool Document::SetElementRML(std::string_view id, const Markup& rml) {
    const Ref<Element> element = GetElementById(id);
    return element && element->SetInnerRML(rml);
}

bool Document::SetElementText(std::string_view id, std::string_view text) {
    const Ref<Element> element = GetElementById(id);
    if (element)
        element->SetInnerText(text);
    // Tells only whether the element exists, whereas `SetElementRML` also answers false when the
    // markup is not accepted.
    return static_cast<bool>(element);
}

bool Document::SetElementAttribute(std::string_view id, std::string_view name, const Value& value) {
    const Ref<Element> element = GetElementById(id);
    if (element)
        element->SetAttribute(name, value);
    return static_cast<bool>(element);
}

void Document::BindEventForChild(std::string_view id, std::string_view type, EventHandler handler) {
    if (const Ref<Element> child = GetElementById(id))
        child->BindEvent(type, std::move(handler));
    else
        log::critical("No such element '%s'", id);
}

void Document::BindEventForChild(const Ref<Element>& child, std::string_view type, EventHandler handler) {
    if (child)
        child->BindEvent(type, std::move(handler));
    else
        log::critical("No such element '%s'", "nil");
}

void Document::SetStyleSheet(Ref<const StyleSheet> sheet) {
    // Null becomes an empty sheet, so `_sheet` is never null and `MergeStyleSheet` can use it
    // unchecked.
    _sheet = sheet ? std::move(sheet) : Ref<const StyleSheet>(make<StyleSheet>());
}

void Document::MergeStyleSheet(const Ref<const StyleSheet>& sheet) {
    SetStyleSheet(_sheet->CombineStyleSheet(*sheet));
}

void Document::SetOffset(PointF offset) {
    _documentState->offset = offset;
}

double Document::GetKeyboardHeight() const {
    return input::SoftKeyboard::GetInstance().getHeight();
}

// Names in the scope hide the element's own fields, which are read only when the scope has none by
// that name.
Value Document::getField(Key key) const {
    const Value field = _scope[key];
    return field.isAbsent() ? Element::getField(key) : field;
}

bool Document::setField(Key key, const Value& value) {
    // Writes go to the scope even if the element has a field of that name, which is hidden from
    // then on.
    _scope.set(key, value);
    return true;
}

void Document::refresh(bool forced) {
    const gfx::Window& window = gfx::Window::GetInstance();
    SizeF viewport = window.getDimensions();
    if (const Element* frame = _frame.get(); frame && frame->owner()) {
        // The outer document comes first, because its layout decides the size of the frame, and
        // that is this document's viewport.
        frame->owner()->refresh(forced);
        viewport = boxOf(*frame).contentBox().size;
    }
    // Stores the new size and compares the old one, so layout is invalidated only when the
    // viewport has really changed.
    if (std::exchange(_documentState->viewport, viewport) != viewport)
        layout::invalidateBox(*this);
    if (std::exchange(_documentState->pointScale, window.getPointScale()) != window.getPointScale())
        cascade::invalidate(*this, StyleDirt::SubtreeRules);

    cascade::update(*this);
    // A lock holds back the layout alone; styles have been updated above in any case.
    if (forced || !IsLayoutLocked())
        layout::update(*this);
}

void Document::update(double seconds) {
    if (isClosing())
        return;
    // Gives the elements current styles and geometry to advance from. The second call takes in
    // what they changed, so resizes are judged by the frame's final layout.
    refresh();
    advanceElements(seconds);
    refresh();
    announceResizes();
}

void Document::advanceElements(double seconds) {
    // Taking the whole list leaves an empty one for requests made during the loop, which wait for
    // the next frame.
    for (const Weak<Element>& entry : std::exchange(_documentState->advancing, {})) {
        const Ref<Element> element = entry.lock();
        // Advancing one element can remove another or close the document, so this is checked for
        // every entry.
        if (!element || element->owner() != this || isClosing())
            continue;
        // The element has just left the list, so its flag is lowered before it advances; if it
        // wants more frames, it registers again below.
        element->state().wantsFrames = false;
        if (element->advance(seconds))
            element->requestFrames();
    }
}

void Document::announceResizes() {
    for (const Weak<Element>& entry : std::exchange(_documentState->resized, {})) {
        const Ref<Element> element = entry.lock();
        if (!element)
            continue;
        Box& box = boxOf(*element);
        // Compares with the size last announced, not the last one laid out: going from 100 to 120
        // and back to 100 within a frame raises nothing. The new size is stored before the event
        // is raised.
        if (std::exchange(box.announcedSize, box.size) != box.size)
            element->DispatchEvent("resize");
    }
}

} // namespace veldrane::rml
