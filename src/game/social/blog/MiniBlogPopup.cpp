/*
 * Declares the popup's elements, fills the title and body from the load parameters and makes the
 * button close it.
 */
#include "game/social/blog/MiniBlogPopup.h"

#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/ViewModel.h"

namespace veldrane {

ViewDeclaration MiniBlogPopup::Elements() {
    // onLoad finds the elements by these names, so change both together.
    return {{"blog_title", MVC::TEXT}, {"blog_body", MVC::TEXT}, {"close_button"}};
}

void MiniBlogPopup::onLoad(const Value& params) {
    child("blog_title").setText(params["title"_k].text());
    child("blog_body").setText(params["body"_k].text());
    child("close_button").onClick([this] { close(); });
}

void MiniBlogPopup::Register() {
    MVCView::Register<MiniBlogPopup>(kViewName);
}

} // namespace veldrane
