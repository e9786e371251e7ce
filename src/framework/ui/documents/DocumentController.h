#pragma once

#include "framework/ui/documents/Subtree.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

class RMLBinding;

/// The behaviour of one document. `Documents::Register` names the class, and each load of the document makes one.
///
/// The document keeps its controller until the end of the frame in which it unloads. Whatever is registered through
/// the controller ends at the unload, so those callbacks may capture `this`. See docs/screens.md.
class DocumentController : public Object, public Subtree {
public:
    /// The document's controller, if it has one of that class.
    template <class T = DocumentController> static Ref<T> Of(const Ref<UIDocument>& document) {
        return document ? document->findAttachment<DocumentController>().template as<T>() : nullptr;
    }

    /// Makes this the document's controller and runs `onLoad`.
    void attachTo(UIDocument& document);

    /// Throws ScriptError once the document has been freed.
    UIDocument& document() const { return *_document.lock(); }
    /// The parameters that the document was opened with.
    Value data() const;
    Value param(Key name) const { return data()[name]; }
    bool isClosed() const;
    /// The same, under the name by which a request asks its owner.
    bool IsUnloaded() const { return isClosed(); }
    void close();

    /// Puts a value or a function into the document's scope, where markup and other code find it. A function takes
    /// what `scriptFunction` allows.
    template <class T> void publish(Key name, T content) { publishValue(name, scriptValue(std::move(content))); }

    /// Binds the whole document, or one element of it. A document's first bind is finished by a task, so what needs
    /// the bound elements belongs in `onBound`.
    void bind(const Value& scope = {}, std::function<void()> onBound = {});
    void bindElement(std::string_view id, const Value& scope = {}, std::function<void()> onBound = {});
    RMLBinding& binding() const;

    /// Keeps a listener attached until the document unloads.
    void own(Connection connection);
    void observe(std::string_view notification, Listener<const Notification&> observer);
    /// Calls back after each batch of changes to a synced class: `listenTo<Hero>([this] { refresh(); })`.
    template <class Record> void listenTo(std::function<void()> listener) {
        own(Record::_addClassListener(std::move(listener)));
    }
    void onClose(std::function<void()> callback);
    void closeOnClick(std::string_view id);

    /// Cancel the result to stop sooner. `every` also calls back at once.
    Ref<ZRTimer> after(double seconds, std::function<void()> callback);
    Ref<ZRTimer> every(double seconds, std::function<void()> callback);

    RequestMarker netRequest(NetRequest request);
    RequestMarker netWaitRequest(NetRequest request);
    /// Until the answer, that element shows a spinner and takes no clicks.
    RequestMarker waitRequest(std::string_view id, NetRequest request);

    /// For callbacks that others keep: the result does nothing once the document has closed.
    template <class F> auto guard(F callback) const {
        return Object::guard([this, callback = std::move(callback)]<class... Params>(
                                 Params&&... params) -> std::invoke_result_t<const F&, Params...> {
            if (!isClosed())
                return callback(std::forward<Params>(params)...);
            return std::invoke_result_t<const F&, Params...>();
        });
    }

protected:
    /// The elements are there; the document's "load" comes next.
    virtual void onLoad() {}
    /// The elements are still there; the timers and listeners end next.
    virtual void onUnload() {}

private:
    NetRequest owned(NetRequest request);
    void publishValue(Key name, const Value& value);
    Ref<ZRTimer> startTimer(double seconds, bool repeats, std::function<void()> callback);
    void unload();

    Weak<UIDocument> _document;
    Connections _owned;
    std::vector<ScopedTimer> _timers;
    Connection _unloading;
    bool _unloaded = false;
};

} // namespace veldrane
