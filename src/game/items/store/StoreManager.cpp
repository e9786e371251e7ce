/*
 * Reads a shop's items, order and currency from its `StoreData` record. GetByUid makes a manager
 * at the first request for a uid and hands out the same one afterwards, so a filter set on it
 * holds for later callers too.
 */
#include "game/items/store/StoreManager.h"

#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"

namespace veldrane {

namespace {

struct Stores {
    std::map<std::string, StoreManager> byUid;
};

} // namespace

StoreManager::StoreManager(std::string_view uid) : _record(StaticData::FindClass("StoreData")->GetByUID(uid)) {}

// Map nodes do not move, so a returned reference stays valid when further stores are added.
StoreManager& StoreManager::GetByUid(std::string_view uid) {
    return Runtime::get<Stores>().byUid.try_emplace(std::string(uid), uid).first->second;
}

// The names of the `item_classes` fields are the classes; their values are ignored. A class that
// is not found is skipped.
std::vector<const StaticData*> StoreManager::getAllDisplayables() const {
    std::vector<const StaticData*> all;
    const Value classes = record().field("item_classes"_k);
    for (const auto& [name, unused] : classes.fields()) {
        if (const StaticClass* sheet = StaticData::FindClass(name))
            all.insert(all.end(), sheet->records().begin(), sheet->records().end());
    }
    return all;
}

const StaticData* StoreManager::getDisplayableByUid(std::string_view uid) const {
    for (const StaticData* item : getAllDisplayables()) {
        if (item->uid() == uid)
            return item;
    }
    return nullptr;
}

// The first field that both items have and that differs decides; otherwise the lower id comes
// first.
bool StoreManager::sort(const StaticData& a, const StaticData& b) const {
    const Value fields = record().field("sort_fields"_k);
    for (const auto& [name, unused] : fields.fields()) {
        const Value first = a.field(name);
        const Value second = b.field(name);
        if (first && second && first != second)
            return first.isNumber() ? first.number() < second.number() : first.text() < second.text();
    }
    return a.id() < b.id();
}

// A legacy currency wins over a newer one of the same uid.
const IDisplayable* StoreManager::getCurrency() const {
    const std::string uid = record().text("currency"_k);
    const IDisplayable* legacy = LegacyCurrency::GetByUID(uid);
    return legacy ? legacy : Currency::GetByUID(uid);
}

// A store without a known currency gives a cost of 0.
double StoreManager::getItemCost(const FavorItem& item) const {
    const IDisplayable* currency = getCurrency();
    return currency ? item.getCurrencyCost(currency->uid()) : 0;
}

} // namespace veldrane
