/*
 * Sets up the store feature in one call: it registers the data classes, loads the sales, creates
 * the controllers and registers the pages and link destinations.
 */
#include "game/store/Register.h"

#include "framework/engine/ZRConfig.h"
#include "game/app/GotoManager.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PromotionController.h"
#include "game/store/PurchasingController.h"
#include "game/store/SalesGotoDestination.h"
#include "game/store/SalesViewId.h"
#include "game/store/StoreFrontTab.h"
#include "game/store/banners/BannerController.h"
#include "game/store/banners/FavorBanner.h"
#include "game/store/screens/DvcShopPage.h"
#include "game/store/screens/GoldStorePage.h"
#include "game/store/screens/SaleViews.h"
#include "game/store/shop/DvcShop.h"
#include "platform/device/ExternalServices.h"

namespace veldrane::StoreFeature {

void Register() {
    StoreFrontTab::Subclass();
    SalesViewId::Subclass();
    DvcShopTab::Subclass();
    DvcShopSubTab::Subclass();
    DvcShopSale::Subclass();
    DvcShopUserSale::_subclass("DvcShopUserSale", "dvcshopusersale", SyncMode::SyncManual);
    UserDvcShopSaleOwner::_subclass();
    // The sale class is registered before `Load` is called on it, and the classes for tabs, views
    // and shop sales come before both.
    EmpireInAppSale::_subclass();
    EmpireInAppSale::Load();

    platform::PurchaseService::GetInstance().testStoreUrl = ZRConfig::get("test_store"_k).text();
    // Called for the construction alone: the constructor connects to the store's results, so they
    // are heard before any screen asks for the controller.
    PurchasingController::GetInstance();
    PromotionController::GetInstance();
    BannerController::GetInstance();
    FavorBanner::RegisterHandlers();

    GotoManager::Register<SalesGotoDestination>();
    GoldStorePage::Register();
    DvcShopPage::Register();
    SaleViews::Register();
}

} // namespace veldrane::StoreFeature
