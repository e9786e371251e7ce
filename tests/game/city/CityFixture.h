#pragma once

#include "game/app/flow/AppFlow.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {

class CityFixture : public testing::Test {
protected:
    using Texts = std::vector<std::string>;

    static constexpr double kNow = TestClient::kStartTime;
    static constexpr std::string_view kFarm = "building_c_rural_farm";

    CityFixture() {
        // Listed but not started, as the boot has it before the first scene: nothing holds the screen.
        AppFlow::SetHandlers({});
        syncPlainPlayer(100);
        city = City::current();
    }

    /// Has each later post of these names noted in `posted`.
    void observe(std::initializer_list<std::string_view> names) {
        for (const std::string_view name : names)
            _observers.push_back(ZRNotificationCenter::GetInstance().addObserver(
                name, [this](const Notification& notification) { posted.push_back(notification.name); }));
    }

    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<City> city;
    Texts posted;

private:
    std::vector<Connection> _observers;
};

} // namespace veldrane
