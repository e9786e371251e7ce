/*
 * Answers questions about a shop sale and keeps one watched map of the player's state for the
 * sales, keyed by uid. The first request starts a fetch, and callers wait in a queue until it
 * succeeds; later ones get the map at once. Changes of the user sales or their owners rewrite the
 * entries that differ, so a holder of the map can watch it rather than ask again.
 */
#include "game/store/shop/DvcShop.h"

#include "base/Log.h"
#include "framework/data/Watcher.h"
#include "framework/net/NetSession.h"

namespace veldrane {

namespace {

constexpr std::string_view kUserSaleClass = "dvcshopusersale";

Ref<UserDvcShopSaleOwner> ownerOf(std::string_view saleUid) {
    for (const Ref<UserDvcShopSaleOwner>& owner : UserDvcShopSaleOwner::GetAll())
        if (owner->sale_uid() == saleUid)
            return owner;
    return nullptr;
}

} // namespace

// Takes the first entry whose uid has static data and skips those without; the result is empty
// when no entry has any.
std::string DvcShopSale::getPrimaryItem() const {
    for (const Value& entry : field("items"_k).items()) {
        const std::string uid = entry["uid"_k].text();
        if (StaticData::FetchByUID(uid))
            return uid;
    }
    return {};
}

double DvcShopSale::getPrimaryAmount() const {
    const std::string primary = getPrimaryItem();
    for (const Value& entry : field("items"_k).items())
        if (entry["uid"_k].text() == primary)
            return entry["amount"_k].number(1);
    return 0;
}

bool DvcShopSale::isVisible(const Value& userSale) const {
    return userSale["visible_code_pass"_k].truthy();
}

// An owned sale is refused only if ownedCounts is true; without a purchasable code pass the answer
// is no either way.
bool DvcShopSale::isPurchasable(const Value& userSale, bool ownedCounts) const {
    return userSale["purchasable_code_pass"_k].truthy() && !(ownedCounts && userSale["sale_owner"_k].isPresent());
}

DvcShopUserSaleData::DvcShopUserSaleData() : _sales(make<Watcher>(Value::map())) {
    _listeners += DvcShopUserSale::_addClassListener(_lifetime.guard([this] { refresh(); }));
    _listeners += UserDvcShopSaleOwner::_addClassListener(_lifetime.guard([this] { refresh(); }));
}

// Once the data is there, the callback runs before this method returns.
void DvcShopUserSaleData::getData(Callback callback, const std::vector<const DvcShopSale*>&) {
    if (_fetched)
        return callback(_sales);
    _waiting.push_back(std::move(callback));
    fetch();
}

void DvcShopUserSaleData::fetch() {
    if (_fetching)
        return;
    _fetching = true;
    NetSession::GetCurrent().fetchClasses({std::string(kUserSaleClass)}, _lifetime.guard([this] {
        _fetching = false;
        _fetched = true;
        refresh();
        // The queue is emptied before it is run, and _fetched is already set, so a callback that
        // calls getData is answered at once and does not disturb the loop.
        for (const Callback& waiting : std::exchange(_waiting, {}))
            waiting(_sales);
    }),
                                          _lifetime.guard([this](const NetError& error) {
                                              // The callers stay queued; the next getData call
                                              // fetches again and, if that succeeds, answers them
                                              // too.
                                              _fetching = false;
                                              log::warning("The shop's sales could not be fetched: %s", error.error);
                                          }));
}

/// Each record becomes the map's value under its uid; records that went leave the map.
void DvcShopUserSaleData::refresh() {
    // Collected first, because removing entries while walking the map could upset the walk.
    std::vector<std::string> gone;
    for (const auto& [uid, value] : _sales->fields())
        if (!DvcShopUserSale::Get(std::string(uid)))
            gone.push_back(std::string(uid));
    for (const std::string& uid : gone)
        _sales->set(Key(uid), Value());
    for (const Ref<DvcShopUserSale>& sale : DvcShopUserSale::GetAll()) {
        const std::string uid = sale->uid();
        const Ref<UserDvcShopSaleOwner> owner = ownerOf(uid);
        const Value old = _sales->get(Key(uid));
        // An equal entry is not set again, which spares watchers a change. Of the owner only its
        // presence is compared.
        const bool same = old.isTable() && old["visible_code_pass"_k] == sale->field("visible_code_pass"_k) &&
                          old["purchasable_code_pass"_k] == sale->field("purchasable_code_pass"_k) &&
                          old["sale_owner"_k].isPresent() == bool(owner);
        if (same)
            continue;
        Value record = {{"uid", uid},
                        {"visible_code_pass", sale->field("visible_code_pass"_k)},
                        {"purchasable_code_pass", sale->field("purchasable_code_pass"_k)}};
        if (owner)
            record.set("sale_owner"_k, owner);
        _sales->set(Key(uid), record);
    }
}

} // namespace veldrane
