/*
 * Shows a building's name as a small document that is centred on a point and faded in and out. The
 * name is filled in once on loading, from the building in the given slot. Methods that touch the
 * document first fetch its label, which is empty once the document has closed, so late calls do no
 * harm to it.
 */
#include "game/cityscene/buildings/views/CityBuildingTag.h"

#include "framework/ui/views/PageView.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/Animator.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

constexpr double kFadeSeconds = 0.2;

double now() {
    return scenegraph::Animator::GetInstance().getTime();
}

} // namespace

Ref<CityBuildingTag> CityBuildingTag::Load(int slotId) {
    const Ref<ViewModel> model = PageView::Load(kView, {{"slotId", slotId}});
    return model && model->hasImpl() ? model->view<CityBuildingTag>() : nullptr;
}

void CityBuildingTag::onLoad(const Value& params) {
    if (const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(params["slotId"_k].integer()))
        child("name").setText(building->getName());
}

bool CityBuildingTag::isAnimating() const {
    return now() < _fadeEnds;
}

void CityBuildingTag::fade(bool visible, bool animated) {
    const Ref<rml::Element> element = label();
    if (!element)
        return;
    const double seconds = animated ? kFadeSeconds : 0;
    // The flag takes the target value as the fade starts, so a tag that is fading out already
    // counts as not visible. An animated call at time 10 keeps isAnimating true until 10.2; an
    // unanimated one ends at 10, which the strict comparison treats as finished.
    _visible = visible;
    _fadeEnds = now() + seconds;
    element->Animate("fade", visible ? "opacity: 1" : "opacity: 0", seconds);
}

void CityBuildingTag::updatePosition(PointF point) {
    // Stored before the rectangle is computed, because getRect falls back on this point.
    _point = point;
    if (const Ref<rml::Element> element = label()) {
        const PointF corner = getRect().pos;
        element->SetProperty("left", fmt::format("{}px", corner.x));
        element->SetProperty("top", fmt::format("{}px", corner.y));
    }
}

RectF CityBuildingTag::getRect(std::optional<PointF> at) const {
    const Ref<rml::Element> element = label();
    const SizeF size = element ? SizeF(element->GetOffsetWidth(), element->GetOffsetHeight()) : SizeF();
    // The point is the middle, so half the size comes off: a label of 80 by 20 at (200, 100) has
    // its corner at (160, 90). Without a label the size is zero and the corner is the point
    // itself.
    return {at.value_or(_point) - PointF(size.w / 2, size.h / 2), size};
}

void CityBuildingTag::pullToFront() {
    if (const Ref<rml::Element> element = label())
        element->GetOwnerDocument()->PullToFront();
}

} // namespace veldrane
