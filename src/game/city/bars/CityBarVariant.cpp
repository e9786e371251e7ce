/*
 * Fills the city bar: `onload` remembers the document and wires its power button, and `setPower`
 * then writes the total into it.
 */
#include "game/city/bars/CityBarVariant.h"

#include "base/Numbers.h"
#include "base/Runtime.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/app/utils/ElementUtils.h"

namespace veldrane::CityBarVariant {

namespace {

struct State {
    Weak<UIDocument> document;
    double lastPower = 0;
};

} // namespace

void onload(UIDocument& document) {
    Runtime::get<State>().document = &document;
    GameUtils::setOnclick(&document, "power_btn", Value::function([] { pushDocument(kProfilePage); }));
}

void setPower(double power) {
    State& state = Runtime::get<State>();
    const Ref<UIDocument> document = state.document.lock();
    // Leaving early keeps `lastPower`, so a drop still flashes at the next call.
    if (!document || document->IsUnloaded())
        return;
    // Going from 500 to 450 flashes; 450 again does not.
    if (power < state.lastPower)
        callScript(document, "flashRedInCityBar");
    document->SetElementText("empire_power", comma_format(power));
    state.lastPower = power;
}

} // namespace veldrane::CityBarVariant
