/*
 * Makes one element from its template when initialised, joins it to the ancestor's element on load
 * and refills it on update. Child elements are appended and removed through the node callbacks.
 */
#include "framework/render/documents/RocketRenderable.h"

#include "framework/render/documents/MixedRenderer.h"

namespace veldrane {

bool RocketRenderable::validateChildType(const InheritableNode& child) const {
    return isInClassSet<BasicRenderableProxy, RocketRenderable>(child);
}

void RocketRenderable::initialize(Renderer* renderer) {
    const Ref<rml::Element> element = Ref(renderer).as<MixedRenderer>()->createRocketElement(*this);
    element->SetAttribute("automation_id", props.automation_id);
    setZrObject(element);
}

void RocketRenderable::load() {
    attachToAncestor();
    // The handler is moved out as it is bound, so loading again does not bind it to the element
    // twice.
    if (_deferredOnclick)
        getElement()->BindEvent("click", std::exchange(_deferredOnclick, nullptr));
}

void RocketRenderable::update() {
    if (const Ref<rml::Element> element = getElement())
        formatTemplate(*element);
}

void RocketRenderable::cleanup() {
    _deferredOnclick = nullptr;
    BasicRenderable::cleanup();
}

void RocketRenderable::loadNode(BasicRenderable& renderable) {
    getElement()->AppendChild(renderable.getZrObject<rml::Element>());
}

void RocketRenderable::unloadNode(BasicRenderable& renderable) {
    getElement()->RemoveChild(renderable.getZrObject<rml::Element>());
}

void RocketRenderable::setHidden(bool hidden, std::string id) {
    // The id is moved into the callback because that may run after this call has returned. An
    // empty id means the element itself, and an id that is not found changes nothing.
    whenReady<rml::Element>([hidden, id = std::move(id)](rml::Element& element) {
        if (const Ref<rml::Element> target = id.empty() ? Ref(&element) : element.GetElementById(id))
            target->SetClass(rml::Element::kHideClass, hidden);
    });
}

} // namespace veldrane
