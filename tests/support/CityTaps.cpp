/*
 * Turns a city slot number into a touch: the slot's world position goes through the city camera to
 * window coordinates, and from there to the device coordinates that the input takes.
 */
#include "support/CityTaps.h"

#include "framework/engine/ZRGraphics.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "platform/input/Input.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

// A failed assertion leaves just this function, so the caller runs on unless it checks for the
// failure.
void tapSlot(TestClient& client, int slot) {
    const Ref<CityScene> city = CityScene::GetInstance();
    ASSERT_TRUE(city) << "There is no city to tap";
    const auto renderSlot = city->getRenderSlotById(slot);
    ASSERT_TRUE(renderSlot) << "The city has no slot " << slot;
    client.awaitUnblockedScreen();
    // Read after the wait, so that the tap uses the position and camera of that moment.
    const Vector3f position = renderSlot->getPosition();
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice(city->getCamera()->worldToWindow(position)));
    client.frame();
}

} // namespace veldrane
