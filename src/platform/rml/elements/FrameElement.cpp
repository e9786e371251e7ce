#include "platform/rml/elements/FrameElement.h"

#include "base/Log.h"
#include "platform/rml/ElementState.h"
#include "platform/rml/markup/Library.h"
#include "platform/rml/markup/TreeBuilder.h"

namespace veldrane::rml {

FrameElement::~FrameElement() {
    closeContent();
}

void FrameElement::onAttributeChanged(std::string_view name) {
    Element::onAttributeChanged(name);
    if (name != "src")
        return;
    const std::string source = GetAttribute("src");
    if (source.empty() || awaitsBinding(source))
        closeContent();
    else
        LoadDocument(source);
}

bool FrameElement::mayLoad(std::string_view name) const {
    constexpr int kMaxNesting = 4;
    int nesting = 0;
    for (const Document* outer = owner(); outer; outer = outer->host() ? outer->host()->owner() : nullptr) {
        if (outer->GetSourceURL() == name || ++nesting > kMaxNesting) {
            log::error("%s: an iframe cannot show '%s', which includes itself or is nested too deeply",
                       owner()->GetSourceURL(), name);
            return false;
        }
    }
    return owner() && !owner()->isClosing();
}

Ref<Document> FrameElement::LoadDocument(std::string_view name, Value parameters) {
    const Ref<Element> self = this;
    if (const Ref<Document> present = GetContentDocument(); present && present->GetSourceURL() == name)
        return {};
    closeContent();
    if (name.empty())
        return {};
    const std::shared_ptr<const Page> page = mayLoad(name) ? Library::GetInstance().document(name) : nullptr;
    const Ref<Document> loaded =
        page ? buildDocument(*page, {std::string(name), std::move(parameters)}, nullptr, this) : nullptr;
    if (!loaded)
        return {};
    closeContent();
    _content = loaded;
    releaseAtUnload();
    requestFrames();
    loaded->finishLoading();
    return loaded;
}

Ref<Document> FrameElement::GetContentDocument() const {
    return _content && !_content->IsUnloaded() ? _content : nullptr;
}

void FrameElement::closeContent() {
    if (const Ref<Document> content = std::exchange(_content, nullptr))
        content->Close();
}

bool FrameElement::advance(double seconds) {
    const bool needsMore = Element::advance(seconds);
    if (const Ref<Document> content = GetContentDocument(); content && isAttached())
        content->update(seconds);
    return needsMore || _content;
}

void FrameElement::releaseResources() {
    closeContent();
    Element::releaseResources();
}

} // namespace veldrane::rml
