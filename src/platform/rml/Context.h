#pragma once

#include "platform/rml/Document.h"

namespace veldrane::gfx {
class Canvas;
}

namespace veldrane::input {
struct Cursor;
struct KeyPress;
} // namespace veldrane::input

namespace veldrane::rml {

class Pointer;

/// A stack of documents that fills the window, with the focus and the pointer that they share. Its owner calls
/// `Update` and `Render` in every frame and feeds it input.
class Context final : public Object {
public:
    explicit Context(std::string name = {});
    /// Closes the documents.
    ~Context() override;

    const std::string& GetName() const { return _name; }
    /// In document pixels.
    SizeF GetDimensions() const;
    double GetLongPressDuration() const;

    /// Loads a content file on top of the stack and raises its "load". A missing or malformed file is logged and
    /// gives an empty result. `parameters` becomes the document's data.
    Ref<Document> LoadDocument(std::string_view name, Value parameters = {});
    Ref<Document> LoadDocumentFromMemory(std::string_view rml, Value parameters = {});
    /// The cache holds parsed files and is shared by all contexts.
    bool LoadDocumentToCache(std::string_view name);
    bool IsDocumentInCache(std::string_view name) const;
    /// Reads a cached document's file again, so that later loads show what it says now.
    bool ReloadDocumentInCache(std::string_view name);

    void UnloadDocument(const Ref<Document>& document);
    /// Spares the persistent ones.
    void UnloadAllDocuments();
    /// Takes over the persistent documents of the scene that is being left.
    void AdoptPersistentDocuments(Context& previous);

    /// The topmost document whose body has that id, or that was loaded from that file (".rml" may be left out).
    Ref<Document> GetDocument(std::string_view idOrSource) const;
    /// From the bottom to the top.
    std::vector<Ref<Document>> GetDocuments() const;
    std::size_t GetNumDocuments() const { return _documents.size(); }

    Ref<Element> GetFocusElement() const { return _focus.lock(); }
    /// The topmost element that takes the pointer at a point, in document pixels.
    Ref<Element> GetElementAtPoint(PointF point);

    /// Hears the travelling events of all documents: first of all in the capture phase, last in the bubble phase.
    Connection AddEventListener(std::string_view type, EventHandler handler, Phase phase = Phase::Bubble);

    /// Moves animations and scrolling on, styles and lays out what has changed, and raises the events of all that.
    void Update(double seconds);
    void Render(gfx::Canvas& canvas);

    /// Each answers whether the documents took the event, which then must not reach the scene. The answer for a
    /// gesture's `Down` holds for the rest of that gesture.
    bool ProcessCursor(const input::Cursor& cursor);
    bool ProcessKey(const input::KeyPress& key);
    bool ProcessText(std::string_view text);
    /// Ends the running gesture, the hover and any editing, for when the context stops getting input.
    void CancelInput();
    /// While input is off, the documents take no pointer, key or text input at all; turning it off ends what runs.
    void SetInputEnabled(bool enabled);

    /// While it is on, every event that travels through the documents is logged with its target.
    void EnableEventTracker(bool on) { _eventTracker = on; }
    bool IsEventTrackerEnabled() const { return _eventTracker; }

    // What follows is for the engine's own parts.

    void add(Ref<Document> document);
    void remove(Document& document);
    void restack(Document& document, bool toFront);
    void setFocus(Element* element);
    void deliver(Event& event, Phase phase);
    void closeAll();
    /// Takes the focus from an element that has left its document, or whose document is hidden or going.
    void dropLostFocus();

private:
    std::string _name;
    bool _inputEnabled = true;
    bool _eventTracker = false;
    /// In the order of loading and pulling, which decides between equal "z-index" values.
    std::vector<Ref<Document>> _documents;
    Weak<Element> _focus;
    std::unique_ptr<Listeners> _listeners;
    std::unique_ptr<Pointer> _pointer;
};

} // namespace veldrane::rml
