/*
 * Remembers each layer's element id at construction, so that later calls to `render` can go by
 * layer name alone. The styling itself is left to `RocketUtils::Format`.
 */
#include "framework/ui/widgets/bars/LayeredProgressBarView.h"

#include "base/Log.h"
#include "framework/ui/documents/RocketUtils.h"

namespace veldrane {

LayeredProgressBarView::LayeredProgressBarView(Ref<rml::Element> element, const Value& layers)
    : _element(std::move(element)) {
    for (const auto& [name, settings] : layers.fields()) {
        // A layer without an id is logged and not remembered, so `getElementByLayerName` gives
        // null for it.
        if (const Value id = settings["id"_k])
            _layer_ids[name] = id.text();
        else
            log::error("Invalid input id(%s) or layer(%s)", id, name);
    }
    RocketUtils::Format(_element, layers);
}

Ref<rml::Element> LayeredProgressBarView::getElementByLayerName(std::string_view name) const {
    const auto layer = _layer_ids.find(name);
    return _element && layer != _layer_ids.end() ? _element->GetElementById(layer->second) : nullptr;
}

void LayeredProgressBarView::render(const Value& layers) const {
    for (auto [name, settings] : layers.fields()) {
        // A name that was not remembered is still passed to `Format`, without an id being added.
        if (const auto layer = _layer_ids.find(name); layer != _layer_ids.end())
            settings.set("id"_k, layer->second);
    }
    RocketUtils::Format(_element, layers);
}

} // namespace veldrane
