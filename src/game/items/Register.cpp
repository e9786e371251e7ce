/*
 * Makes the item feature known to the rest of the program through a single Register call. It
 * covers catalogue sheets, synced records, markup components, screens, the icon hook, the market
 * controller and the goto destination. A new type of one of these kinds needs a line in the
 * matching list.
 */
#include "game/items/Register.h"

#include "framework/ui/documents/tables/BindingConfig.h"
#include "game/items/EmpireBatchBundle.h"
#include "game/items/EmpireInventory.h"
#include "game/items/InventoryGotoDestination.h"
#include "game/items/conversion/ItemConvertRecipe.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/CurrencyRequirementChecks.h"
#include "game/items/currency/CurrencyRequirementRows.h"
#include "game/items/currency/CurrencyTarget.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/items/currency/RechargableCurrency.h"
#include "game/items/currency/UserCurrency.h"
#include "game/items/icons/ItemComponents.h"
#include "game/items/icons/ItemDenom.h"
#include "game/items/icons/ItemDenomUtils.h"
#include "game/items/markets/CityMarketInventory.h"
#include "game/items/markets/ComMarketItem.h"
#include "game/items/markets/Fusion.h"
#include "game/items/markets/MarketController.h"
#include "game/items/presets/EmpireBoostPreset.h"
#include "game/items/screens/ItemScreens.h"

namespace veldrane::ItemsFeature {

namespace {

// Adapts the free function to the ItemDenomHooks interface, so code that knows only the interface
// can get item icons. Register installs it.
class ItemIcons final : public ItemDenomHooks {
public:
    Markup GenerateRML(std::string_view uid) override { return ItemDenom::GenerateRML(uid); }
};

// These types register through Subclass(), while the synced ones in registerRecords use
// _subclass().
void registerSheets() {
    BoostPresetCategory::Subclass();
    Currency::Subclass();
    CurrencyTarget::Subclass();
    FusionCatalog::Subclass();
    ItemConvertRecipe::Subclass();
    ItemConvertRecipeItemCostTarget::Subclass();
    ItemDenominationOverrides::Subclass();
    ItemDenominationSettings::Subclass();
    LegacyCurrency::Subclass();
    RechargableCurrency::Subclass();
}

// EmpireInventory, EmpireBatchBundle and EmpireVanityInventory are among the types listed here,
// each a SyncedRecord that holds the player's own state.
void registerRecords() {
    CityMarketInventory::_subclass();
    EmpireBatchBundle::_subclass();
    EmpireBoostPreset::_subclass();
    EmpireBoostPresetItem::_subclass();
    EmpireCurrency::_subclass();
    EmpireFusionRecord::_subclass();
    EmpireInventory::_subclass();
    EmpireMarket::_subclass();
    EmpireMarketData::_subclass();
    EmpireVanityInventory::_subclass();
    UserCurrency::_subclass();
    UserRechargableCurrency::_subclass();
}

// Each string is the name a component is registered under and repeats the class name, so renaming
// a class means deciding whether its string, and whatever refers to it, changes as well.
void registerComponents() {
    RMLBinding::AddComponentClass<ComItemDenomWrapper>("ComItemDenomWrapper");
    RMLBinding::AddComponentClass<ComItemTitle>("ComItemTitle");
    RMLBinding::AddComponentClass<ComMarketItem>("ComMarketItem");
    RMLBinding::AddComponentClass<ComRewardsItemList>("ComRewardsItemList");
    RMLBinding::AddComponentClass<ComSimpleItemList>("ComSimpleItemList");
}

} // namespace

void Register() {
    CurrencyRequirementRows::Register();
    CurrencyRequirementChecks::Register();
    registerSheets();
    registerRecords();
    registerComponents();
    ItemScreens::Register();
    Runtime::install<ItemDenomHooks, ItemIcons>();
    Controllers::Register<MarketController>();
    GotoManager::Register<InventoryGotoDestination>();
}

} // namespace veldrane::ItemsFeature
