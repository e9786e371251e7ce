/*
 * Ties timers, class listeners and net requests to a document. Managed listeners live in a state
 * attached to the document, which an unload listener empties. A request made for an element also
 * goes through its document, after its callbacks are wrapped so that the element's wait ends
 * before they run. Script handlers hold the document weakly and look their function up at each
 * event.
 */
#include "framework/ui/documents/UIDocument.h"

#include "base/Log.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/ListenerState.h"
#include "framework/ui/documents/RocketUtils.h"

namespace veldrane {

namespace {

ListenerState& listenerState(UIDocument& document) {
    // Only the first use registers the unload listener. The test has to precede the attachment
    // call below, after which the state exists.
    if (!document.findAttachment<ListenerState>())
        document.AddUnloadListener([&document] { cleanupManagedListeners(document); }).keep();
    return document.attachment<ListenerState>();
}

/// What an element shows while it waits for one or more requests.
class WaitState final : public Object {
public:
    static Ref<WaitState> Of(rml::Element& element) {
        // Stored on the element, so that overlapping requests share one count.
        if (!element.getField(kField))
            element.setField(kField, make<WaitState>(element));
        return element.getField(kField).as<WaitState>();
    }

    explicit WaitState(rml::Element& element) : _element(&element) {}

    void begin() {
        // Two overlapping requests count 1, 2, 1, 0: the first begin shows the spinner and only
        // the last end takes it away.
        if (_requests++ > 0)
            return;
        const Ref<rml::Element> element = _element.lock();
        _ownsSpinner = showLoadingSpinner(element).has_value();
        // Read before the class is added, so that an element that ignored clicks already still
        // does so afterwards.
        _ignoredClicks = element->IsClassSet(RocketUtils::DISABLE_CLICK_TAG);
        element->AddClass(RocketUtils::DISABLE_CLICK_TAG);
    }

    void end() {
        const Ref<rml::Element> element = _element.lock();
        if (--_requests > 0 || !element)
            return;
        if (_ownsSpinner)
            hideLoadingSpinner(element);
        if (!_ignoredClicks)
            element->RemoveClass(RocketUtils::DISABLE_CLICK_TAG);
    }

private:
    static constexpr Key kField = "_wait_state"_k;

    Weak<rml::Element> _element;
    int _requests = 0;
    bool _ownsSpinner = false;
    bool _ignoredClicks = false;
};

template <class... Params> void endWaitBefore(std::function<void(Params...)>& callback, const Ref<WaitState>& wait) {
    // The wait ends first, so the original callback finds the element restored and may start a new
    // wait on it. The count comes out even when one wrapped callback runs once for each request.
    callback = [wait, original = std::move(callback)](Params... params) {
        wait->end();
        if (original)
            original(params...);
    };
}

} // namespace

bool setupTimer(UIDocument& document, std::string_view name, std::function<void()> callback, double interval,
                bool repeating) {
    // Setting up is refused as soon as the document is closing, while cleaning up works until it
    // is unloaded.
    return !document.isClosing() && listenerState(document).setupTimer(name, std::move(callback), interval, repeating);
}

bool setupClassListener(UIDocument& document, SyncedClass& model, std::function<void()> callback) {
    return !document.isClosing() && listenerState(document).setupClassListener(model, std::move(callback));
}

bool cleanupTimer(UIDocument& document, std::string_view name) {
    return !document.IsUnloaded() && listenerState(document).cleanupTimer(name);
}

bool cleanupClassListener(UIDocument& document, SyncedClass& model) {
    return !document.IsUnloaded() && listenerState(document).cleanupClassListener(model);
}

void cleanupManagedListeners(UIDocument& document) {
    // Looks without creating, so a document that never had listeners gets no state here.
    if (const Ref<ListenerState> state = document.findAttachment<ListenerState>())
        state->cleanupAll();
}

RequestMarker documentNetRequest(UIDocument& document, NetRequest request) {
    request._owner = &document;
    return NetController::GetInstance().netRequest(std::move(request));
}

RequestMarker documentWaitRequest(UIDocument& document, NetRequest request) {
    request._owner = &document;
    return NetController::GetInstance().waitRequest(std::move(request));
}

RequestMarker WaitRequest(const Ref<rml::Element>& element, NetRequest request) {
    const Ref<UIDocument> document = element ? element->GetOwnerDocument() : nullptr;
    if (!document)
        return NetController::GetInstance().waitRequest(std::move(request));

    // For an unloaded document the request is still passed on, but its element shows no wait.
    const Ref<WaitState> wait = document->IsUnloaded() ? nullptr : WaitState::Of(*element);
    if (wait) {
        wait->begin();
        endWaitBefore(request.callback, wait);
        endWaitBefore(request._onError, wait);
        // A wrapper would test as set even around nothing, so an absent rate-limit callback is
        // left absent. The other two are wrapped regardless, because the wait must end.
        if (request._onRateLimit)
            endWaitBefore(request._onRateLimit, wait);
    }
    return documentWaitRequest(*document, std::move(request));
}

bool hasScript(const Ref<UIDocument>& document, Key name) {
    return document && document->GetScope()[name].isFunction();
}

rml::EventHandler namedHandler(UIDocument& document, std::string name) {
    return [owner = Weak<UIDocument>(&document), name = std::move(name)](rml::Event& event) {
        // Checked when the event comes, not when it is bound, so the script may define the
        // function later.
        if (!hasScript(owner.lock(), name))
            log::error("The document has no function %s", name);
        callScript(owner.lock(), name, &event);
    };
}

} // namespace veldrane
