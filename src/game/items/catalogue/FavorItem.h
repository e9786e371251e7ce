#pragma once

#include "framework/data/StaticData.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"

namespace veldrane {

class Buff;
class FavorItem;

using ItemList = std::vector<const FavorItem*>;

/// An amount of one currency, which is named by its uid.
struct Price {
    double amount = 0;
    std::string currency;
};

/// The definition of one consumable item, and the look-ups over all of them. What is done with items lives beside it:
/// `CostGate`, `ItemCosts`, `ItemPurchase`, `ItemShop`, `ItemUse`, `ItemOrder`, `ChestOpening` and `ContentsDisplay`.
class FavorItem final : public StaticRecord<FavorItem>, public FavorItemConstants {
public:
    /// By display type, in sheet order. All of these lists are empty when nothing fits, and last until the sheet
    /// changes.
    static const ItemList& GetByType(std::string_view displayType);
    static const ItemList& GetByCategory(std::string_view category);
    static const ItemList& GetByInventoryCategoryUID(std::string_view categoryUid);
    /// Ascending by value. The empty text finds the items without a sub-type, or without a tier.
    static const ItemList& GetByTypeSubType(std::string_view displayType, std::string_view subType);
    static const ItemList& GetByTypeAndTierSorted(std::string_view displayType, std::string_view tierUid);
    static const ItemList& itemsInType(std::string_view displayType) { return GetByType(displayType); }
    static ItemList itemsInType(const std::vector<std::string>& displayTypes);
    /// The first item of that type, or null.
    static const FavorItem* getItem(std::string_view type);
    /// Empty for an unknown id.
    static std::string GetItemUidByItemInfo(int itemId);
    /// The item of that uid, else the craft recipe, else null.
    static const StaticData* GetItemObject(std::string_view uid);
    static void Load();

    const std::string& type() const { return _type; }
    const std::string& category() const { return _category; }
    std::string subType() const { return text("sub_type"_k); }
    std::string displayType() const { return text("display_type"_k); }
    std::string categoryUid() const { return text("category_uid"_k); }
    std::string itemTier() const { return text("item_tier"_k); }
    std::string refUid() const { return text("ref_uid"_k); }
    /// Seconds for a speed-up, units for a resource, chests for an opener.
    double value() const { return _value; }
    /// Seconds; -1 is for ever.
    std::optional<double> duration() const { return optionalNumber("duration"_k); }
    double expireDuration() const { return number("expire_duration"_k); }
    int hideUntilLevel() const { return integer("hide_until_level"_k); }
    double priority() const { return number("priority"_k); }
    double releaseDate() const { return number("release"_k); }
    bool isOpenAll() const { return flag("open_all"_k); }
    bool isGiftable() const { return flag("giftable"_k); }
    bool hidesSlider() const { return flag("hide_slider"_k); }
    bool toastsOnUse() const { return number("toast_on_use"_k) == 1; }
    CountMap contents() const { return counts("contents"_k); }
    /// What one use consumes besides the item.
    CountMap useCosts() const { return counts("use_costs"_k); }
    bool HasUseCosts() const { return !useCosts().empty(); }
    /// What a bundle grants; a batch gives the contents of the bundles in it.
    CountMap getBundleItems() const;
    bool hasMonsterToggleUidInItem(std::string_view toggleUid) const;

    /// Text keys.
    std::string description() const { return text("description"_k); }
    std::string toastText() const { return text("toast_text"_k); }
    std::string requirementText() const { return text("requirement_text"_k); }
    std::string localizedName() const;
    std::string genericImage() const { return text("generic_image"_k); }

    struct RenderInfo {
        std::string image;
        std::string name;
    };
    RenderInfo getRenderInfo() const { return {getImage(), getName()}; }
    const FavorItem& getDisplayableProperties() const { return *this; }

    struct GotoParams {
        std::string key;
        std::string key_params;
    };
    GotoParams getGotoParams() const { return {text("access_key"_k), text("access_key_params"_k)}; }

    std::string buffUid() const { return text("buff_uid"_k); }
    bool isBuff() const;
    bool isPermanentBuff() const { return duration() == -1 && !buffUid().empty(); }
    const Buff* getBuff() const;
    std::optional<std::string> getVanityUid() const;

    /// How many the player owns now. Bindings read it as `item_count`.
    double getCount() const;
    /// Fewer than are owned where the rest would be wasted.
    double getMaxUsableCount() const;
    RequirementAnswer meetsRequirement(double requirement) const override;
    bool isValidLevel() const;
    bool isBreakable() const;
    bool isTradable() const { return number("tradable"_k) != 2; }

    bool isPurchasable() const { return flag("purchasable"_k) && isPurchasableByTier(); }
    bool isPurchasableByTier() const;
    bool isForStore(std::string_view store) const;
    bool isForAllianceStore() const { return isForStore(kAllianceStore); }

    /// The premium prices of the sheet.
    CountMap getFavorCosts(double count = 1) const;
    /// The same after bonuses, which round each item up.
    CountMap getFavorCostsWithBonus(double count = 1) const;
    Price getFavorCost(double count = 1) const;
    Price getLoyaltyCost() const;
    /// Loyalty for an item of the alliance store, else the premium prices after bonuses.
    CountMap getCosts() const;
    Price getCost() const;
    CountMap getMultipliedCosts(double count = 1) const;
    double getCurrencyCost(std::string_view currencyUid) const;

    Value getField(Key key) const override;

private:
    void _update() override;

    std::string _type;
    std::string _category;
    double _value = 0;
};

} // namespace veldrane
