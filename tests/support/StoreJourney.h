#pragma once

#include "base/Json.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/Net.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/items/EmpireInventory.h"
#include "game/items/icons/ItemDenomUtils.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/GoldButtonBadge.h"
#include "game/store/GoldStoreManager.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/PurchasingController.h"
#include "game/store/banners/BannerController.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

inline constexpr double kPatience = 60;

inline constexpr std::int64_t kGiveaway = 9001;

inline constexpr std::int64_t kBundle = 9002;

inline constexpr std::int64_t kChain = 9007;

inline constexpr std::int64_t kChainReward = 9008;

inline constexpr std::int64_t kLockedChain = 9010;

inline constexpr std::int64_t kGemPile = 9005;

inline constexpr std::int64_t kDailyPack = 9012;

inline constexpr std::int64_t kDailyDeal = 9004;

inline constexpr std::int64_t kMonthPack = 9016;

/// The month's pack on the daily tab, a card of its own.
inline constexpr std::int64_t kDailyMonthPack = 9050;

inline constexpr std::int64_t kMetaReward = 9017;

inline constexpr std::int64_t kWeekDeal = 9018;

inline constexpr std::int64_t kSmallCard = 9032;

inline constexpr std::int64_t kWeekPreview = 9036;

/// The scholar's chain: its banner waits for an academy of level 20, its rewards for scholarship at level 5, for Arin
/// at level 30 and for a million power.
inline constexpr std::int64_t kScholarChain = 9041;

inline constexpr std::int64_t kScholarRewards[] = {9042, 9043, 9044};

/// The lucky chest sale, whose gold counts on the spending schedule.
inline constexpr std::int64_t kLuckySale = 9006;

/// The sale that the oracle temple's page shows.
inline constexpr std::int64_t kOracleSale = 9015;

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
inline void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

inline int claimState(std::int64_t fpId) {
    const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(fpId);
    return sale ? sale->claim_status() : -1;
}

/// An element of the sale's own document in the store's list.
inline Ref<rml::Element> inSale(Journey& journey, std::int64_t fpId, std::string_view id) {
    const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(fpId));
    if (!cell || !cell->IsElementReallyVisible())
        return nullptr;
    for (const Ref<rml::Element>& frame : cell->GetElementsByTagName("iframe"))
        if (const Ref<rml::Document> document = frame->GetContentDocument())
            if (Ref<rml::Element> found = document->GetElementById(id))
                return found;
    return nullptr;
}

/// The same, scrolled to as a player would: the list makes cells only for the sales near its view, so each call
/// that finds nothing moves the list a little further down, and from its foot back to its head.
inline Ref<rml::Element> seekSale(Journey& journey, std::int64_t fpId, std::string_view id) {
    if (journey.screen.isVisible("sale_" + std::to_string(fpId)))
        if (Ref<rml::Element> found = inSale(journey, fpId, id))
            return found;
    if (const Ref<rml::Element> list = journey.screen.find("sales_table"); list && list->IsElementReallyVisible()) {
        const bool atFoot = list->GetScrollTop() + list->GetClientHeight() >= list->GetScrollHeight() - 1;
        journey.screen.drag("sales_table", {0, atFoot ? 3000.0f : -200.0f});
        journey.client.advance(0.3);
    }
    return nullptr;
}

/// The store tab of that name, tapped.
inline void openTab(Journey& journey, std::string_view name) {
    for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs())
        if (tab.tab_name == name)
            journey.screen.tap("tab_" + std::to_string(tab.tab_id));
    journey.client.frames(3);
}

/// What the store shows, for a failure's message: its tabs, the one chosen, and the cells of its list with what each
/// holds.
inline std::string storeState(Journey& journey) {
    std::string text = "tabs:";
    for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs()) {
        const Ref<rml::Element> element = journey.screen.find("tab_" + std::to_string(tab.tab_id));
        text += " " + tab.tab_name + (!element ? "(absent)" : element->IsClassSet("selected") ? "(chosen)" : "");
    }
    text += "; cells:";
    if (const Ref<rml::Element> list = journey.screen.find("store_list"))
        for (const Ref<rml::Element>& cell : list->GetElementsByTagName("div"))
            if (const std::string id = cell->GetId(); id.starts_with("sale_") && id.find('{') == std::string::npos)
                text += " " + id + (cell->GetNumChildren() == 0 ? "(empty)" : "");
    return text;
}

/// Brings the sale's element into view and clicks it.
inline void tapInSale(Journey& journey, std::int64_t fpId, std::string_view id) {
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(seekSale(journey, fpId, id)); }, kPatience))
        << fpId << "/" << id << ": " << storeState(journey);
    inSale(journey, fpId, id)->Click();
}

/// Whether the store has counted the sale as seen in this visit and not reported it yet.
inline bool seen(std::int64_t fpId) {
    return std::ranges::count(GoldStoreManager::GetInstance().pending(), fpId) > 0;
}

inline double remaining(std::int64_t fpId) {
    const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(fpId);
    return sale ? sale->remaining() : -1;
}

/// The position of the shop's tab of that text, from 1; 0 when the row has none.
inline int shopTab(Journey& journey, std::string_view text) {
    for (int position = 1; journey.screen.find("shop_tab_" + std::to_string(position)); ++position)
        if (journey.screen.text("shop_tab_" + std::to_string(position)).find(text) != std::string::npos)
            return position;
    return 0;
}

inline int shopSubtab(Journey& journey, std::string_view text) {
    for (int position = 1; journey.screen.find("shop_subtab_" + std::to_string(position)); ++position)
        if (journey.screen.text("shop_subtab_" + std::to_string(position)).find(text) != std::string::npos)
            return position;
    return 0;
}

} // namespace veldrane
