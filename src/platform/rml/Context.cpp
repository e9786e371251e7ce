/*
 * Keeps a stack of open documents, bottom first, and passes frames, input and focus to them.
 * Loading puts a document on the stack before its "load" is raised, and closing takes it off
 * again. Event handlers can open, close or restack documents at almost any step, so loops walk
 * over copies of the stack or read it afresh, and methods hold references to what they still need.
 * Focus is a weak reference that changes through `setFocus`, which raises "blur" and "focus".
 */
#include "platform/rml/Context.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Listeners.h"
#include "platform/rml/elements/TextField.h"
#include "platform/rml/input/Pointer.h"
#include "platform/rml/markup/Library.h"
#include "platform/rml/markup/TreeBuilder.h"
#include "platform/rml/paint/Painter.h"
#include "platform/rml/style/Cascade.h"

namespace veldrane::rml {

namespace {

Ref<Document> open(Context& context, const std::shared_ptr<const Page>& page, Document::Source source) {
    const Ref<Document> document = page ? buildDocument(*page, std::move(source), &context, nullptr) : nullptr;
    if (document) {
        // Comes before `finishLoading`, so that scripts and "load" handlers already find the
        // document in its context.
        context.add(document);
        document->finishLoading();
    }
    return document;
}

// An element inside an iframe qualifies only if the frame's own element does too, and so on
// outwards: hiding the outer document takes the focus from the inner one as well.
bool canKeepFocus(const Element& element) {
    if (!element.isAttached() || element.owner()->isClosing() || !element.owner()->IsShown())
        return false;
    const Element* frame = element.owner()->host();
    return !frame || canKeepFocus(*frame);
}

} // namespace

Context::Context(std::string name)
    : _name(std::move(name)), _listeners(std::make_unique<Listeners>()), _pointer(std::make_unique<Pointer>(*this)) {
    Library::GetInstance().addContext(*this);
}

Context::~Context() {
    closeAll();
}

SizeF Context::GetDimensions() const {
    return gfx::Window::GetInstance().getDimensions();
}

double Context::GetLongPressDuration() const {
    return input::Input::GetInstance().getLongPressDuration();
}

Ref<Document> Context::LoadDocument(std::string_view name, Value parameters) {
    return open(*this, Library::GetInstance().document(name), {std::string(name), std::move(parameters)});
}

Ref<Document> Context::LoadDocumentFromMemory(std::string_view rml, Value parameters) {
    return open(*this, Page::Parse(rml, "document from memory"), {{}, std::move(parameters)});
}

bool Context::LoadDocumentToCache(std::string_view name) {
    return Library::GetInstance().pin(name);
}

bool Context::IsDocumentInCache(std::string_view name) const {
    return Library::GetInstance().isPinned(name);
}

bool Context::ReloadDocumentInCache(std::string_view name) {
    return Library::GetInstance().repin(name);
}

void Context::UnloadDocument(const Ref<Document>& document) {
    if (document)
        document->Close();
}

void Context::UnloadAllDocuments() {
    // Walks a copy from the top down, because `Close` removes documents from the stack. Those that
    // an "unload" handler opens are not in the copy and stay open.
    for (const Ref<Document>& document : std::vector(_documents.rbegin(), _documents.rend())) {
        if (!document->IsPersistent())
            document->Close();
    }
}

void Context::closeAll() {
    setFocus(nullptr);
    // Looks at the stack anew each time, so documents opened by "unload" handlers are closed too.
    while (!_documents.empty()) {
        const Ref<Document> document = _documents.back();
        document->Close();
        // `Close` returns at once for a document that is already closing, for example when its
        // "unload" handler leads here. Without this line the loop would then never end.
        remove(*document);
    }
    _listeners->clear();
}

void Context::AdoptPersistentDocuments(Context& previous) {
    // Adopting from itself would cancel the input and move the persistent documents to the top.
    if (&previous == this)
        return;
    // Ends the gesture and the focus while the documents still belong to `previous`, which would
    // otherwise keep referring to elements that have moved away.
    previous.CancelInput();
    for (const Ref<Document>& document : std::vector(previous._documents)) {
        if (document->IsPersistent()) {
            previous.remove(*document);
            add(document);
        }
    }
}

void Context::add(Ref<Document> document) {
    document->setContext(this);
    _documents.push_back(std::move(document));
}

void Context::remove(Document& document) {
    // This may drop the last reference, so a caller that goes on using the document must hold its
    // own. A document that isn't in the stack is ignored.
    std::erase(_documents, &document);
}

void Context::restack(Document& document, bool toFront) {
    const Ref<Document> held = &document;
    // Only a document that was in the stack goes back in, so pulling a closed one can't revive it.
    // With A, B, C, bringing A to the front gives B, C, A.
    if (std::erase(_documents, held) > 0)
        _documents.insert(toFront ? _documents.end() : _documents.begin(), held);
}

Ref<Document> Context::GetDocument(std::string_view idOrSource) const {
    const std::string file = std::string(idOrSource) + ".rml";
    const auto found = std::find_if(_documents.rbegin(), _documents.rend(), [&](const Ref<Document>& document) {
        const std::string& source = document->GetSourceURL();
        return document->GetId() == idOrSource || source == idOrSource || source == file;
    });
    // An empty name finds nothing; otherwise it would match documents loaded from memory, whose
    // source is empty.
    return found == _documents.rend() || idOrSource.empty() ? nullptr : *found;
}

std::vector<Ref<Document>> Context::GetDocuments() const {
    // A modal without a "z-index" rises above all that came before it, and lifts the later ones that have none.
    std::vector<std::pair<double, Ref<Document>>> levels;
    // For example, A without a "z-index", B with 5, a modal M without one, then C without one: A
    // gets 0 and B 5, M raises the floor to 5, and M and C both get 5. Equal levels must keep
    // their stack order, so M ends up above B and C above M.
    double floor = 0, highest = 0;
    for (const Ref<Document>& document : _documents) {
        // Styles may be out of date here, and the "z-index" is read from them next.
        cascade::update(*document);
        const std::optional<double> zIndex = styleOf(*document).paint.zIndex;
        if (!zIndex && document->IsModal())
            floor = highest;
        levels.emplace_back(zIndex.value_or(floor), document);
        highest = std::max(highest, levels.back().first);
    }
    sortBy(levels, [](const auto& level) { return level.first; });

    std::vector<Ref<Document>> documents;
    for (auto& level : levels)
        documents.push_back(std::move(level.second));
    return documents;
}

Ref<Element> Context::GetElementAtPoint(PointF point) {
    return _pointer->hitAt(point).front();
}

void Context::setFocus(Element* element) {
    const Ref<Element> before = _focus.lock();
    const Ref<Element> wanted = element;
    if (before == wanted)
        return;
    // Cleared before "blur" is raised, so that its listeners see no focus and may set a new one.
    _focus.reset();
    if (before) {
        cascade::setPseudoClass(*before, kFocus, false);
        before->DispatchEvent("blur");
    }
    // A "blur" listener may have given the focus to another element, or removed this one.
    if (!wanted || !_focus.expired() || !wanted->isAttached() || wanted->owner()->isClosing())
        return;
    // Set before the event, so a "focus" listener that asks for the focused element gets this one.
    _focus = wanted;
    cascade::setPseudoClass(*wanted, kFocus, true);
    wanted->DispatchEvent("focus");
}

void Context::dropLostFocus() {
    if (const Ref<Element> focused = _focus.lock(); focused && !canKeepFocus(*focused))
        setFocus(nullptr);
}

Connection Context::AddEventListener(std::string_view type, EventHandler handler, Phase phase) {
    return _listeners->add(type, std::move(handler), phase);
}

void Context::deliver(Event& event, Phase phase) {
    // Logging in the capture phase alone gives one line for an event that is delivered in both
    // phases.
    if (const Ref<Element> target = event.GetTargetElement(); _eventTracker && phase == Phase::Capture && target) {
        const Ref<Document> document = target->GetOwnerDocument();
        log::info("EventTracker: %s on '%s' in %s", event.GetType(), target->GetId(),
                  document ? document->GetSourceURL() : std::string());
    }
    _listeners->emit(event, phase);
}

void Context::Update(double seconds) {
    const Ref<Context> self = this;
    // Handlers may change the stack during the loop. A document closed meanwhile skips its update,
    // and a new one waits for the next frame.
    for (const Ref<Document>& document : std::vector(_documents))
        document->update(seconds);
}

void Context::Render(gfx::Canvas& canvas) {
    if (!canvas.isRasterizing())
        return;
    for (const Ref<Document>& document : GetDocuments())
        paintDocument(canvas, *document);
}

bool Context::ProcessCursor(const input::Cursor& cursor) {
    if (!_inputEnabled)
        return false;
    const Ref<Context> self = this;
    return _pointer->process(cursor);
}

// Keys go to a focused text field alone; with anything else in focus the answer is false and the
// key is left to the scene.
bool Context::ProcessKey(const input::KeyPress& key) {
    if (!_inputEnabled)
        return false;
    const Ref<TextField> field = GetFocusElement().as<TextField>();
    return field && field->pressKey(key);
}

bool Context::ProcessText(std::string_view text) {
    if (!_inputEnabled)
        return false;
    const Ref<TextField> field = GetFocusElement().as<TextField>();
    return field && field->typeText(text);
}

void Context::CancelInput() {
    const Ref<Context> self = this;
    _pointer->leave();
    setFocus(nullptr);
}

void Context::SetInputEnabled(bool enabled) {
    if (enabled == _inputEnabled)
        return;
    // Turning input back on later does not bring back the focus that is dropped here.
    if (!enabled)
        CancelInput();
    _inputEnabled = enabled;
}

} // namespace veldrane::rml
