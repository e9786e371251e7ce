#include "framework/ui/widgets/effects/AnimationUtils.h"

#include "base/Numbers.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "platform/app/ZRTimer.h"

#include <charconv>

namespace veldrane {

using AnimationUtils::getFlickerChild;

namespace {

constexpr unsigned kGold = 0xFFD700;

std::optional<unsigned> parseColor(std::string_view color) {
    if (color.starts_with('#'))
        color.remove_prefix(1);
    unsigned rgb = 0;
    const auto [end, error] = std::from_chars(color.data(), color.data() + color.size(), rgb, 16);
    return error == std::errc() && end == color.data() + color.size() ? std::optional(rgb) : std::nullopt;
}

bool isValid(const FlickerSettings& settings) {
    const auto isFraction = [](double value) { return value >= 0 && value <= 1; };
    const std::string& handler = settings.onclick_callback;
    const std::size_t colon = handler.find(':');
    const bool handlerIsValid = handler.empty() || (colon > 0 && colon < handler.size() - 1);
    const bool colorIsValid = settings.color.size() == 7 && settings.color[0] == '#' && parseColor(settings.color);
    return handlerIsValid && colorIsValid && isFraction(settings.step) && isFraction(settings.width.value_or(0));
}

class Flicker final : public Object {
public:
    Flicker(rml::Document& document, rml::Element& element, FlickerSettings settings)
        : _document(&document), _settings(std::move(settings)), _borderOpacity(_settings.opacity_range.low) {
        if (_settings.use_image && element.GetTagName() == "img")
            takeOverImage(element);
        else
            addOverlay(element);
        _timer = make<ZRTimer>(_settings.interval, true, guard([this] { step(); }));
        _unloading = document.AddUnloadListener(
            [source = document.GetSourceURL(), id = _settings.rml_id] { removeFlickerTimer(source, id); });
    }

    void restoreImage(rml::Element& image) const {
        if (!_savedImage)
            return;
        image.SetAttribute("onclick", _savedImage->onclick);
        image.SetProperty("tint", _savedImage->tint);
        image.SetProperty("brightness", _savedImage->brightness);
    }

private:
    struct ImageSettings {
        std::string onclick, tint, brightness;
    };

    Ref<rml::Element> addChild(rml::Element& parent, std::string_view tag, std::string_view onclick) const {
        const Ref<rml::Element> child = _document.lock()->CreateElement(tag);
        child->SetId(AnimationUtils::getFlickerElementId());
        child->SetAttribute("onclick", onclick);
        parent.AppendChild(child);
        return child;
    }

    void takeOverImage(rml::Element& image) {
        _savedImage = {image.GetAttribute("onclick"), image.GetProperty("tint"), image.GetProperty("brightness")};
        image.SetAttribute("onclick", _settings.onclick_callback);
        image.SetProperty("tint", _settings.color);
        addChild(image, "span", _savedImage->onclick);
    }

    void addOverlay(rml::Element& element) const {
        const Ref<rml::Element> overlay = addChild(element, "div", _settings.onclick_callback);
        overlay->AddClass(_settings.is_border ? "border_overlay" : "transparent_overlay");
        overlay->SetProperty(_settings.is_border ? "aux-color" : "background-color", _settings.color);
        if (_settings.width)
            overlay->SetProperty("width", formatText("%.2f%%", *_settings.width * 100));
    }

    void step() {
        const Ref<rml::Document> document = _document.lock();
        // A document may go between two ticks; its flicker goes with it.
        if (!document || document->IsUnloaded())
            return;
        const Ref<rml::Element> element = document->GetElementById(_settings.rml_id);
        if (!element)
            return stopFlickerFromElement(document, _settings.rml_id);
        if (_savedImage)
            return swing(*element, "brightness", _settings.brightness_range);

        const Ref<rml::Element> overlay = getFlickerChild(element);
        if (!overlay) {
            stopFlickerFromElement(document, _settings.rml_id);
            TutorialHooks::GetInstance().tryToHighLight();
        } else if (_settings.is_border) {
            _borderOpacity = next(_borderOpacity, _settings.opacity_range);
            overlay->SetProperty("aux-color", AnimationUtils::_calcOpacityColor(_settings.color, _borderOpacity));
        } else {
            swing(*overlay, "opacity", _settings.opacity_range);
        }
    }

    void swing(rml::Element& element, std::string_view property, FlickerSettings::Range range) {
        element.SetProperty(property, next(element.GetNumberProperty(property, 1), range));
    }

    double next(double value, FlickerSettings::Range range) {
        value += _settings.step * _direction;
        if (value >= range.high) {
            _direction = -1;
            return range.high;
        }
        if (value <= range.low) {
            _direction = 1;
            return range.low;
        }
        return value;
    }

    Weak<rml::Document> _document;
    FlickerSettings _settings;
    std::optional<ImageSettings> _savedImage;
    double _borderOpacity;
    int _direction = 1;
    ScopedTimer _timer;
    Connection _unloading;
};

/// By the document's file and the element's id.
using Flickers = std::map<std::pair<std::string, std::string>, Ref<Flicker>>;

} // namespace

void flickerOnElement(const Ref<rml::Document>& document, const FlickerSettings& settings) {
    if (!document || document->IsUnloaded() || settings.rml_id.empty() || !isValid(settings))
        return;
    Flickers& flickers = Runtime::get<Flickers>();
    const Flickers::key_type key(document->GetSourceURL(), settings.rml_id);
    const Ref<rml::Element> element = document->GetElementById(settings.rml_id);
    if (element && !flickers.contains(key))
        flickers.emplace(key, make<Flicker>(*document, *element, settings));
}

void stopFlickerFromElement(const Ref<rml::Document>& document, std::string_view id) {
    if (!document)
        return;
    const Ref<rml::Element> element = document->GetElementById(id);
    const auto stopped = Runtime::get<Flickers>().extract({document->GetSourceURL(), std::string(id)});
    if (stopped && element)
        stopped.mapped()->restoreImage(*element);
    if (const Ref<rml::Element> child = getFlickerChild(element))
        child->RemoveFromParent();
}

bool hasFlickerOnElement(const Ref<rml::Document>& document, std::string_view id) {
    return document && getFlickerChild(document->GetElementById(id));
}

void removeFlickerTimer(std::string_view sourceUrl, std::string_view id) {
    Runtime::get<Flickers>().erase({std::string(sourceUrl), std::string(id)});
}

Ref<rml::Element> AnimationUtils::getFlickerChild(const Ref<rml::Element>& element, bool forSavedHandler) {
    for (Ref<rml::Element> child = element ? element->GetLastChild() : nullptr; child;
         child = child->GetPreviousSibling()) {
        if (child->GetId() == getFlickerElementId())
            return !forSavedHandler || child->GetTagName() == "span" ? child : nullptr;
    }
    return {};
}

std::string AnimationUtils::_calcOpacityColor(std::string_view color, double opacity) {
    return formatText("#%06x%02x", parseColor(color).value_or(kGold) & 0xFFFFFF, clamp(toInt(opacity * 255), 0, 255));
}

} // namespace veldrane
