#pragma once

#include "framework/net/NetRequest.h"
#include "platform/rml/Document.h"

/// What a document owns beyond its elements: timers, class listeners, requests, and the names in its scope.
namespace veldrane {

class SyncedClass;
class ViewModel;

using UIDocument = rml::Document;

// Managed timers and class listeners end when the document unloads. Each of these answers false on an unloaded
// document, and with a warning when the name or class is taken, or for a cleanup is not. Nothing can be set up during
// the unload either, since nothing would end it.

/// A repeating timer also calls back at once. A one-shot timer keeps its name after it has fired.
bool setupTimer(UIDocument& document, std::string_view name, std::function<void()> callback, double interval = 1,
                bool repeating = true);
bool setupClassListener(UIDocument& document, SyncedClass& model, std::function<void()> callback);
bool cleanupTimer(UIDocument& document, std::string_view name);
bool cleanupClassListener(UIDocument& document, SyncedClass& model);
void cleanupManagedListeners(UIDocument& document);

/// The request's callbacks are dropped once the document has unloaded.
RequestMarker documentNetRequest(UIDocument& document, NetRequest request);
RequestMarker documentWaitRequest(UIDocument& document, NetRequest request);
inline RequestMarker netRequest(UIDocument& document, NetRequest request) {
    return documentNetRequest(document, std::move(request));
}
inline RequestMarker netWaitRequest(UIDocument& document, NetRequest request) {
    return documentWaitRequest(document, std::move(request));
}
/// A request of the element's document. Until the answer the element shows a spinner and takes no clicks. Without an
/// element the request is sent all the same, and has no owner.
RequestMarker WaitRequest(const Ref<rml::Element>& element, NetRequest request);

/// The slot of a document's scope in which a page view keeps its view model.
inline constexpr Key kViewModelSlot = "_viewModel"_k;

template <class Model = ViewModel> Ref<Model> getViewModel(const UIDocument& document) {
    return document.GetScope()[kViewModelSlot].template as<Model>();
}

/// Whether the document is there and its scope holds a function of that name.
bool hasScript(const Ref<UIDocument>& document, Key name);

/// Calls a function of the document's scope: `callScript(page, "getTopTitle").text()`. Absent when there is none.
template <class... Params> Value callScript(const Ref<UIDocument>& document, Key name, const Params&... params) {
    return hasScript(document, name) ? document->GetScope()[name](params...) : Value();
}

/// A handler for `BindEvent` that calls whatever function has that name in the document's scope when the event comes.
rml::EventHandler namedHandler(UIDocument& document, std::string name);

} // namespace veldrane
