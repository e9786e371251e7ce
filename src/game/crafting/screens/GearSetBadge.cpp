/*
 * Shows or hides a set badge made of an image and a pulsing background, and builds the markup for
 * the items and bonuses of the set popup. Either element may be null and is then skipped.
 */
#include "game/crafting/screens/GearSetBadge.h"

#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/widgets/effects/Pulse.h"
#include "platform/rml/Element.h"

namespace veldrane {

GearSetBadge::GearSetBadge(Ref<rml::Element> element, Ref<rml::Element> bgElement, std::string imageSource,
                           std::string bgImageSource)
    : _element(std::move(element)), _bgElement(std::move(bgElement)), _imageSource(std::move(imageSource)),
      _bgImageSource(std::move(bgImageSource)),
      _pulse(make<Pulse>(2.0, "linear", Pulse::kEndless, "opacity", Value(0.0), Value(1.0))) {}

// Ends the pulse's hold on the background before the badge goes away.
GearSetBadge::~GearSetBadge() {
    cleanup();
}

void GearSetBadge::setVisible(bool visible) {
    if (_element)
        RocketUtils::SetElementSrcOrHide(_element, visible ? _imageSource : std::string());
    if (!_bgElement)
        return;
    RocketUtils::SetElementSrcOrHide(_bgElement, visible ? _bgImageSource : std::string());
    // The pulse runs only while the badge is visible, and without a background it is never
    // started.
    if (visible)
        _pulse->startPulse(_bgElement);
    else
        _pulse->cancel(true);
}

void GearSetBadge::cleanup() {
    // The pulse lets go of its element before the references are dropped. A repeated call does no
    // harm, and a later setVisible finds no elements and does nothing.
    if (_pulse)
        _pulse->resetElement();
    _element.reset();
    _bgElement.reset();
}

namespace SetbonusSetdetailsPopupVariant {

// cornerArtClass, background and textColor are inserted as class names, so passing "hide" for one
// of the first two affects that layer alone. bgImg, cornerArtImg and image are image sources.
Markup getItemRml(std::string_view bgImg, std::string_view cornerArtClass, std::string_view cornerArtImg,
                  std::string_view image, std::string_view background, std::string_view textColor,
                  std::string_view name) {
    return markup("<div class='padding_top_3 l_float'>"
                  "<img id='bgimg' class='image_bg_s' src='{}'>"
                  "<img id='breakable_corner' class='corner_art {}' src='{}'/>"
                  "<img id='image' class='image' src='{}'>"
                  "<img class='image_frame' src='item_cell_border.png'/>"
                  "<img id='core_front_bg' class='front_bg {}' src='cm_cf_flame.png'/>"
                  "</img></img>"
                  "<h3 class='description_1 min_font_8 {}'>{}</h3></div>",
                  bgImg, cornerArtClass, cornerArtImg, image, background, textColor, name);
}

Markup getBonusRml(const Markup& first, const Markup& second) {
    return markup("<div class='l_text padding_top_2 l_float'>{}{}</div>", first, second);
}

} // namespace SetbonusSetdetailsPopupVariant

} // namespace veldrane
