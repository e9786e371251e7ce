#pragma once

#include "platform/rml/Element.h"

#include <map>

namespace veldrane {

/// A bar of named layers. A layer's settings are those of `RocketUtils::FormatElement`:
///
///     LayeredProgressBarView bar(element, {{"value", {{"id", "fill"}}}});
///     bar.render({{"value", {{"property", {{"width", "40%"}}}}}});
class LayeredProgressBarView {
public:
    /// Each layer names its element by "id".
    LayeredProgressBarView(Ref<rml::Element> element, const Value& layers);

    const Ref<rml::Element>& element() const { return _element; }
    Ref<rml::Element> getElementByLayerName(std::string_view name) const;
    /// Writes each known layer's id into its settings.
    void render(const Value& layers) const;

private:
    Ref<rml::Element> _element;
    std::map<std::string, std::string, std::less<>> _layer_ids;
};

} // namespace veldrane
