#pragma once

#include "framework/ui/documents/DocumentController.h"

/// Which controller belongs to which document. A name is a file's name; its folder and ".rml" do not count. A document
/// may also borrow a controller with `<script src="name"/>`.
namespace veldrane::Documents {

using Factory = std::function<Ref<DocumentController>()>;

/// Posted once a document has been made and its controller has loaded; "name" is its file's name without the folder.
inline constexpr std::string_view kDocumentLoadedNotification = "DocumentLoadedNotification";

/// Plugs controllers, inline handlers and the built-in global functions into the document engine.
void Install();

/// Registering a name again replaces what it had.
void RegisterFactory(std::string_view name, Factory factory);

/// Each load of the document makes a `Controller` from the arguments.
template <class Controller, class... Params> void Register(std::string_view name, Params... params) {
    RegisterFactory(name, [params...]() -> Ref<DocumentController> { return make<Controller>(params...); });
}

/// For a screen that keeps no state: `Register("about.rml", [](DocumentController& page) { ... })`.
void Register(std::string_view name, std::function<void(DocumentController&)> onLoad);

/// For a document that the sample content lacks. While no file has its name, loading it gives a page that shows the
/// title, says so and closes. The title is a text key, and by default the name.
void RegisterPlaceholder(std::string_view name, std::string title = {});
/// The same with another document in its place. That one names its controller with `<script src>`.
void RegisterStandIn(std::string_view name, std::string_view file);

} // namespace veldrane::Documents
