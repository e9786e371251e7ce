#include "platform/rml/elements/ElementFactory.h"

#include "platform/rml/elements/FrameElement.h"
#include "platform/rml/elements/ImageElement.h"
#include "platform/rml/elements/InputElement.h"
#include "platform/rml/elements/ProgressElement.h"

namespace veldrane::rml {

namespace {

/// A scroller whose cells are made by code, which it gives a turn in every frame.
class TableViewElement final : public Element {
public:
    using Element::Element;

    bool advance(double seconds) override {
        Element::advance(seconds);
        if (isAttached())
            DispatchEvent("update");
        return true;
    }

private:
    void init() override { requestFrames(); }
};

} // namespace

Ref<Element> createElement(std::string tag, Document* owner) {
    if (tag == "img")
        return make<ImageElement>(std::move(tag), owner);
    if (tag == "input")
        return make<InputElement>(std::move(tag), owner);
    if (tag == "textarea")
        return make<TextField>(std::move(tag), owner);
    if (tag == "progress")
        return make<ProgressElement>(std::move(tag), owner);
    if (tag == "tableview")
        return make<TableViewElement>(std::move(tag), owner);
    if (tag == "iframe")
        return make<FrameElement>(std::move(tag), owner);
    return make<Element>(std::move(tag), owner);
}

} // namespace veldrane::rml
