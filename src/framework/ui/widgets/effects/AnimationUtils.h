#pragma once

#include "platform/rml/Document.h"

namespace veldrane {

struct FlickerSettings {
    struct Range {
        double low, high;
    };

    std::string rml_id;
    /// An inline handler with its prefix, as `scriptHandler` makes it.
    std::string onclick_callback;
    double interval = 0.1;
    Range opacity_range = {0.2, 0.4};
    Range brightness_range = {1.0, 1.8};
    /// From 0 to 1.
    double step = 0.08;
    /// "#rrggbb".
    std::string color = "#FFD700";
    bool is_border = false;
    /// The overlay's share of the element's width, from 0 to 1.
    std::optional<double> width;
    /// An `img` pulses itself, and gets no overlay.
    bool use_image = false;
};

/// Makes an element pulse until it is stopped or gone. Does nothing for invalid settings, a missing element or one that
/// flickers already. Documents of one file count as one.
void flickerOnElement(const Ref<rml::Document>& document, const FlickerSettings& settings);
void stopFlickerFromElement(const Ref<rml::Document>& document, std::string_view id);
bool hasFlickerOnElement(const Ref<rml::Document>& document, std::string_view id);
/// Stops the pulsing, but leaves the element as it is.
void removeFlickerTimer(std::string_view sourceUrl, std::string_view id);

namespace AnimationUtils {

constexpr std::string_view getFlickerElementId() {
    return "__flicker__";
}
/// With `forSavedHandler`, only the marker that holds a flickering image's own click handler.
Ref<rml::Element> getFlickerChild(const Ref<rml::Element>& element, bool forSavedHandler = false);
/// "#rrggbbaa". A colour that cannot be read is gold.
std::string _calcOpacityColor(std::string_view color, double opacity);

} // namespace AnimationUtils

} // namespace veldrane
