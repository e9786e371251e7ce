/*
 * Places document elements at points of the world. The layout service hands itself over, asks for
 * the container that is to scroll, and sends the computed points back, which become style
 * properties of the element. Derived classes supply the markup and fill in its texts.
 */
#include "framework/render/documents/AnchoredRenderables.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/render/camera/CameraLayoutService.h"

#include <cmath>

namespace veldrane {

void AnchoredRocketRenderable::load() {
    RocketRenderable::load();
    const Ref<rml::Element> element = getElement();
    element->SetAttribute(rml::Element::kPassthroughClicks, "true");
    // Without this the top and left set by the layout would not place the element freely.
    element->SetProperty("position", "absolute");
    // Applies a visibility that was chosen before the element existed.
    setVisible(_visible);
}

void AnchoredRocketRenderable::cleanup() {
    _layoutService.reset();
    RocketRenderable::cleanup();
}

void AnchoredRocketRenderable::forceLayout() {
    if (const Ref<CameraLayoutService> service = _layoutService.lock())
        service->forceLayout(*this);
}

void AnchoredRocketRenderable::setLayoutService(CameraLayoutService& service) {
    _layoutService = &service;
}

Ref<BasicRenderable> AnchoredRocketRenderable::getContainer() const {
    Ref<InheritableNode> container = getParent();
    // Proxies are stepped over to reach the real parent. The result is null if there is none or if
    // it is not a renderable.
    while (container && container->isProxy())
        container = container->getParent();
    return container.as<BasicRenderable>();
}

void AnchoredRocketRenderable::onAnchorLayout(const AnchorLayout& event) {
    const Ref<rml::Element> element = getElement();
    // A layout can come while there is no element; it is then dropped.
    if (!element)
        return;
    const auto set = [&](std::string_view property, double points) {
        element->SetProperty(property, numberToText(roundp(points, 4)) + "pt");
    };
    if (event.rocket_top)
        set("top", event.rocket_top->y);
    if (event.rocket_left)
        set("left", event.rocket_left->x);
    if (event.rocket_top && event.rocket_left) {
        set("width", 2 * std::abs(event.rocket_top->x - event.rocket_left->x));
        set("height", 2 * std::abs(event.rocket_top->y - event.rocket_left->y));
    }
}

void AnchoredRocketRenderable::setVisible(bool visible) {
    // Kept even without an element, for the next load.
    _visible = visible;
    if (const Ref<rml::Element> element = getElement())
        element->SetProperty("opacity", visible ? "1" : "0");
}

Markup AnchoredTip::getTemplate() const {
    return markup("<div id='text_tip' class='text_tip'>"
                  "<component src='text_tip'><data id='tip_value' name='tip_value'/></component>"
                  "</div>");
}

void AnchoredTip::formatTemplate(rml::Element& element) {
    // The id must match the one in the template, as the result is used unchecked.
    element.GetElementById("tip_value")->SetInnerText(localize(tip));
}

Markup AnchoredButton::getTemplate() const {
    return markup("<component src='button'>"
                  "<data id='anchored_btn' name='button' class='multi_research_btn default_button'>"
                  "<data name='btn_text' id='anchored_btn_text'/>"
                  "</data></component>");
}

void AnchoredButton::formatTemplate(rml::Element& element) {
    element.GetElementById("anchored_btn_text")->SetInnerText(localize(text));
}

Markup AnchoredFog::getTemplate() const {
    return markup("<component src='occlusion_fog'/>");
}

} // namespace veldrane
