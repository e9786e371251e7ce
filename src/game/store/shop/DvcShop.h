#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "framework/core/containers/Counts.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

#include <functional>
#include <vector>

namespace veldrane {

class Watcher;

/// A tab of the shop of items sold for premium currency. The placeholder tab stands where the in-app tabs go.
class DvcShopTab final : public StaticRecord<DvcShopTab> {
public:
    std::string name() const { return text("name"_k); }
    std::string icon() const { return text("icon"_k); }
    double order() const { return number("order"_k); }
    std::string description() const { return text("description"_k); }
    std::string top_section() const { return text("top_section"_k); }
    bool is_mt_placeholder() const { return flag("is_mt_placeholder"_k); }
};

/// A subtab of a `DvcShopTab`, named by its `tab`.
class DvcShopSubTab final : public StaticRecord<DvcShopSubTab> {
public:
    std::string name() const { return text("name"_k); }
    std::string icon() const { return text("icon"_k); }
    double order() const { return number("order"_k); }
    std::string description() const { return text("description"_k); }
    std::string top_section() const { return text("top_section"_k); }
    std::string tab() const { return text("tab"_k); }
};

/// An offer of the shop: items for premium currency, listed under its subtabs.
class DvcShopSale final : public StaticRecord<DvcShopSale> {
public:
    double priority() const { return number("priority"_k); }
    /// The uids of the subtabs that list it.
    std::vector<std::string> tabs() const { return texts("tabs"_k); }
    /// The first item that it sells; empty when it sells none the sheets know.
    std::string getPrimaryItem() const;
    /// How many of the first item it sells.
    double getPrimaryAmount() const;
    /// Its price, by currency uid.
    CountMap cost() const { return Counts::fromValue(field("cost"_k)); }
    /// Whether the player's record of it says that it shows.
    bool isVisible(const Value& userSale) const;
    /// Whether the player may buy it now; `ownedCounts` says that one already bought stops it.
    bool isPurchasable(const Value& userSale, bool ownedCounts) const;
};

/// What the server says of one shop sale for this player: whether it shows and whether it can be bought.
class DvcShopUserSale final : public SyncedRecord<DvcShopUserSale> {
public:
    std::string uid() const { return text("uid"_k, keyText(0)); }
};

/// The player's own record of a shop sale, once bought.
class UserDvcShopSaleOwner final : public SyncedRecord<UserDvcShopSaleOwner> {
public:
    std::string sale_uid() const { return text("sale_uid"_k); }
};

/// The player's shop sales as one watched map from sale uid to `{uid, sale_owner, visible_code_pass,
/// purchasable_code_pass}`, fetched once and then followed.
class DvcShopUserSaleData final : public Singleton<DvcShopUserSaleData> {
public:
    using Callback = std::function<void(const Ref<Watcher>& sales)>;

    DvcShopUserSaleData();

    /// Calls back at once when the data is held, else once it arrives. `definitions` are those the caller shows.
    void getData(Callback callback, const std::vector<const DvcShopSale*>& definitions = {});

private:
    void fetch();
    void refresh();

    Ref<Watcher> _sales;
    bool _fetched = false;
    bool _fetching = false;
    std::vector<Callback> _waiting;
    Connections _listeners;
    Lifetime _lifetime;
};

} // namespace veldrane
