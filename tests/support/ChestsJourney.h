#pragma once

#include "framework/core/format/TimeFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/production/CityInvestment.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/hud/HudIcon.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/icons/ItemComponents.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/PurchasingController.h"
#include "game/store/chests/CertificateDeposit.h"
#include "game/store/chests/DailyLoginFormatter.h"
#include "game/store/chests/EmpireInventorySpenderChest.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/chests/EmpireSubscription.h"
#include "game/store/chests/ItemSubscription.h"
#include "game/store/chests/MultiplierChest.h"
#include "game/store/chests/SpenderRewardHotkey.h"
#include "game/store/chests/SpenderStreak.h"
#include "game/store/chests/screens/SpenderScreens.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Element.h"
#include "platform/storage/Files.h"
#include "support/CityTaps.h"
#include "support/InStep.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace veldrane {

inline constexpr double kPatience = 60;

/// The paid sale of 300 of the premium currency.
inline constexpr std::int64_t kFavorSale = 9006;

/// The seer's bundle, which the store offers before the spender chests too.
inline constexpr std::int64_t kSeersBundle = 9015;

/// The paid sale of the Daily Bonus Club, which starts an item subscription as well.
inline constexpr std::int64_t kClubSale = 9009;

/// The paid sale of the Elite Club, to which the Daily Bonus Club upgrades.
inline constexpr std::int64_t kEliteSale = 9013;

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
inline void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

inline int currentChest() {
    const Ref<EmpireSpenderChest> chain = EmpireSpenderChest::GetFirstAvailable();
    return chain ? chain->chest_id() : 0;
}

/// The answer of a call that the test makes itself: its error, or empty.
inline std::optional<std::string> call(TestClient& client, const std::string& action, const Value& params) {
    std::optional<std::string> error;
    bool answered = false;
    NetController::GetInstance().netRequest({.controller = "city",
                                             .action = action,
                                             .params = params,
                                             .callback = [&](const Value&) { answered = true; },
                                             ._onError =
                                                 [&](const NetError& failure) {
                                                     error = failure.error;
                                                     answered = true;
                                                 },
                                             ._noqueue = true,
                                             ._silent = true});
    EXPECT_TRUE(client.runUntil([&] { return answered; }, kPatience));
    return error;
}

inline Ref<Investment> treasuryDeposit() {
    return CityInvestmentHelper::GetActiveInvestmentOnDepositId(City::current(), CertificateDeposit::kTreasury, 1);
}

/// The label on the HUD's multiplier chest icon, or empty while it shows none.
inline std::string multiplierIconLabel() {
    const Ref<rml::Document> icon = MultiplierChestHelper::GetCurrentVisibleEventIcon();
    const Ref<rml::Element> label = icon ? icon->GetElementById("icon_label") : nullptr;
    return label ? label->GetInnerText() : std::string();
}

} // namespace veldrane
