/*
 * Shows the memory pictures that `AppMemAllocStack` posts, and the latest error pushed to it.
 * Position and visibility are kept in fields and applied to the document whenever there is one.
 */
#include "framework/diagnostics/memory/AppDebugDrawer.h"

#include "base/Markup.h"
#include "base/Printf.h"
#include "base/Strings.h"
#include "framework/diagnostics/memory/AppMemAllocStack.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

ViewDeclaration AppDebugDrawer::Elements() {
    return {{"drawer"}, {"memory", MVC::TEXT}, {"leaks", MVC::TEXT}, {"violation", MVC::TEXT}};
}

void AppDebugDrawer::onLoad(const Value&) {
    child("drawer").onClick([this] { setVisible(false); });
    listen(ZRNotificationCenter::GetInstance().addObserver(
        AppMemAllocStack::MEMORY_ALLOCATION_UPDATED,
        [this](const Notification& update) { showMemory(update.userInfo); }));
    // Applies the stored position, which may have been set before the document existed.
    setPosition(_position);
    // Going through the setter hides the document as well as clearing the flag.
    setVisible(false);
}

void AppDebugDrawer::setVisible(bool visible) {
    _visible = visible;
    if (const Ref<rml::Document> document = model().getImpl().as<rml::Document>())
        visible ? document->Show(rml::FocusStyle::None) : document->Hide();
}

void AppDebugDrawer::setPosition(Position position) {
    _position = position;
    if (const Ref<rml::Document> document = model().getImpl().as<rml::Document>()) {
        const Ref<rml::Element> drawer = document->GetElementById("drawer");
        // The doubled percent sign prints a single one, giving the property a percentage.
        drawer->SetProperty("left", formatText("%s%%", position.percent_left));
        drawer->SetProperty("top", formatText("%s%%", position.percent_top));
    }
}

// Works while the drawer is hidden too, so the message is there when it is opened.
void AppDebugDrawer::pushError(const Value& error) {
    child("violation").setMarkup(markup("{}", error["info"_k]["message"_k].text()));
}

void AppDebugDrawer::showMemory(const Value& picture) {
    // A hidden drawer skips the work; after it is shown, its text is renewed by the next picture.
    if (!_visible)
        return;
    child("memory").setMarkup(markup("{}: {} MB", picture["name"_k].text(), picture["totalMem"_k].integer()));
    child("leaks").setMarkup(markup("Leaked: {}", strings::join(AppMemAllocStack::GetLeakedDocuments(), ", ")));
}

} // namespace veldrane
