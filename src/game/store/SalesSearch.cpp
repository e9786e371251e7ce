#include "game/store/SalesSearch.h"

#include "base/Runtime.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"

namespace veldrane::SalesSearch {

namespace {

struct State {
    std::string text;
};

bool entryMatches(const Value& entry, std::string_view lowered) {
    const std::string uid = entry["uid"_k].text();
    const StaticData* item = StaticData::FetchByUID(uid);
    const std::string name = item ? localize(item->text("name"_k)) : uid;
    return strings::contains(strings::lower(name), lowered) || strings::contains(strings::lower(uid), lowered);
}

} // namespace

void SetSearchText(std::string text) {
    Runtime::get<State>().text = std::move(text);
}

const std::string& GetSearchText() {
    return Runtime::get<State>().text;
}

bool Matches(const EmpireInAppSale& sale, std::string_view text) {
    const std::string lowered = strings::lower(strings::trim(text));
    if (lowered.empty())
        return false;
    for (const Value& entry : sale.contents().items())
        if (entryMatches(entry, lowered))
            return true;
    return false;
}

std::vector<Ref<EmpireInAppSale>> GetResults(std::string_view text) {
    std::vector<Ref<EmpireInAppSale>> results;
    for (const Ref<EmpireInAppSale>& sale : EmpireInAppSale::GetByFormat(FavorView::kFormatTraditional))
        if (sale->can_buy() && sale->isActive() && Matches(*sale, text))
            results.push_back(sale);
    return results;
}

Value GetOrderedContents(const EmpireInAppSale& sale) {
    std::vector<Value> entries;
    for (const Value& entry : sale.contents().items())
        entries.push_back(entry);
    const std::string lowered = strings::lower(strings::trim(GetSearchText()));
    if (!lowered.empty())
        stableSort(entries, [&](const Value& a, const Value& b) {
            return entryMatches(a, lowered) && !entryMatches(b, lowered);
        });
    Value ordered = Value::list();
    for (Value& entry : entries)
        ordered.push(std::move(entry));
    return ordered;
}

} // namespace veldrane::SalesSearch
