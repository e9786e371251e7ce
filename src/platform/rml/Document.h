#pragma once

#include "platform/rml/Element.h"

#include <map>
#include <typeinfo>

namespace veldrane::rml {

class StyleSheet;
struct DocumentState;

enum class FocusStyle {
    None,
    /// Comes to the front and takes the focus.
    Focused,
    /// The same, and keeps all input from whatever lies beneath.
    Modal,
};

using ElementMap = std::map<std::string, Ref<Element>, std::less<>>;

/// The `body` of a markup file, loaded by a `Context` or an iframe. It is visible from the start.
class Document final : public Element {
public:
    struct Source {
        /// The file's name; empty for markup that came from memory.
        std::string url;
        Value parameters;
    };

    Document(Source source, Context* context, Element* frame);
    ~Document() override;

    const std::string& GetSourceURL() const { return _source.url; }
    const std::string& GetTitle() const { return _title; }
    void SetTitle(std::string title) { _title = std::move(title); }
    /// The parameters of the load.
    const Value& GetData() const { return _source.parameters; }
    void SetData(Value data) { _source.parameters = std::move(data); }
    /// The "src" of each `script` element, in order.
    const std::vector<std::string>& GetScripts() const { return _scripts; }
    /// The table of the document's named values and functions. It is emptied at the end of the frame of the unload.
    Value& GetScope() { return _scope; }
    const Value& GetScope() const { return _scope; }

    /// The document's one `T`, an `Object` made on first use from the document or from nothing. This is where the
    /// layers above keep their state; it lasts as long as the scope.
    template <class T> T& attachment() {
        if (const Ref<T> found = findAttachment<T>())
            return *found;
        if constexpr (std::is_constructible_v<T, Document&>)
            return attach<T>(make<T>(*this));
        else
            return attach<T>(make<T>());
    }
    template <class T> Ref<T> findAttachment() const { return static_cast<T*>(findAttached(typeid(T))); }
    template <class T> T& attach(const Ref<T>& object) {
        setAttached(typeid(T), object);
        return *object;
    }

    // Life cycle

    /// Raises "show".
    void Show(FocusStyle focus = FocusStyle::Focused);
    /// Raises "hide" if the document was shown.
    void Hide();
    bool IsShown() const { return _shown; }
    bool IsModal() const { return _modal; }
    /// Among the documents of the same "z-index".
    void PullToFront();
    void PushToBack();
    /// Raises "unload", drops all listeners and leaves the context. Safe from the document's own handlers.
    void Close();
    /// Still false while "unload" is being dispatched.
    bool IsUnloaded() const { return _stage == Stage::Unloaded; }
    /// Never calls back on a document that is unloaded already.
    Connection AddUnloadListener(std::function<void()> callback);
    /// A persistent document follows the player from scene to scene. It is the attribute "persistent".
    bool IsPersistent() const { return HasAttribute("persistent"); }
    void SetPersistent(bool persistent);

    // Making and finding elements

    Ref<Element> CreateElement(std::string_view tag);
    /// A detached `div` that holds the markup, or else the markup's first element.
    Ref<Element> CreateFragmentFromRML(const Markup& rml, bool dontWrapWithDiv = false);
    Ref<Element> CreateFragmentFromComponent(std::string_view name, bool dontWrapWithDiv = false);

    /// Finds the first element of each id in one pass; an id that has none is left out.
    ElementMap GetElementsByIds(const std::vector<std::string>& ids) const;
    /// What the list "id_search" of the parameters found when the document was built.
    const ElementMap& GetSearchedElements() const { return _searched; }

    /// Each of these gives nothing, or false, when no element has the id.
    std::optional<Markup> GetElementRML(std::string_view id) const;
    bool SetElementRML(std::string_view id, const Markup& rml);
    bool SetElementText(std::string_view id, std::string_view text);
    bool SetElementAttribute(std::string_view id, std::string_view name, const Value& value);
    /// Binds in replace mode. A missing element is a critical error.
    void BindEventForChild(std::string_view id, std::string_view type, EventHandler handler);
    void BindEventForChild(const Ref<Element>& child, std::string_view type, EventHandler handler);

    // Style and layout

    Ref<const StyleSheet> GetStyleSheet() const { return _sheet; }
    void SetStyleSheet(Ref<const StyleSheet> sheet);
    /// Adds the sheet's rules after those in force.
    void MergeStyleSheet(const Ref<const StyleSheet>& sheet);

    /// While locks outnumber unlocks, nothing is laid out and geometry reads give the last results.
    void LockLayout(bool locked) { _layoutLocks += locked ? 1 : -1; }
    bool IsLayoutLocked() const { return _layoutLocks > 0; }
    /// Puts the top left corner at that point of the screen, wherever the style would have it.
    void SetOffset(PointF offset);
    /// The height of the soft keyboard, 0 while it is down.
    double GetKeyboardHeight() const;

    /// Bindings see the scope through the document.
    Value getField(Key key) const override;
    bool setField(Key key, const Value& value) override;

    // What follows is for the engine's own parts.

    Element* host() const override { return _frame.get(); }
    Context* context() const;
    void setContext(Context* context);
    DocumentState& documentState() const { return *_documentState; }
    void addScript(std::string name) { _scripts.push_back(std::move(name)); }
    bool isClosing() const { return _stage != Stage::Loaded; }
    /// Runs the id search and the document's script, and raises "load".
    void finishLoading();
    /// Brings styles up to date, and the layout too unless it is locked and not `forced`.
    void refresh(bool forced = false);
    /// One frame of this document and of those in its iframes.
    void update(double seconds);

protected:
    void init() override;

private:
    enum class Stage { Loaded, Unloading, Unloaded };
    class Remains;

    Object* findAttached(const std::type_info& type) const;
    void setAttached(const std::type_info& type, Ref<Object> object);
    void advanceElements(double seconds);
    void announceResizes();

    Source _source;
    std::string _title;
    std::vector<std::string> _scripts;
    Value _scope = Value::map();
    std::vector<std::pair<const std::type_info*, Ref<Object>>> _attachments;
    ElementMap _searched;
    Ref<const StyleSheet> _sheet;
    Weak<Context> _context;
    Weak<Element> _frame;
    std::unique_ptr<DocumentState> _documentState;
    Stage _stage = Stage::Loaded;
    int _layoutLocks = 0;
    bool _shown = true;
    bool _modal = false;
};

/// Holds a document's layout lock for a scope. Does nothing without a document.
class LayoutLock {
public:
    explicit LayoutLock(Ref<Document> document) : _document(std::move(document)) {
        if (_document)
            _document->LockLayout(true);
    }
    LayoutLock(const LayoutLock&) = delete;
    LayoutLock& operator=(const LayoutLock&) = delete;
    ~LayoutLock() {
        if (_document)
            _document.get()->LockLayout(false);
    }

private:
    Ref<Document> _document;
};

} // namespace veldrane::rml
