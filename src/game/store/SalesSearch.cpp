/*
 * Matches the words of a text against the lower-case localised names of the items in each sale,
 * and ranks the sales by how many entries match. The sales belong to the instance, while the name
 * cache and the running text sit in the runtime's shared state. That lets `GetOrderedContents`
 * follow a search that was started elsewhere. Cached names stay as they were localised until
 * `ClearCache`.
 */
#include "game/store/SalesSearch.h"

#include "base/Runtime.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "game/store/EmpireInAppSale.h"

#include <unordered_map>

namespace veldrane {

namespace {

struct Shared {
    std::string text;
    /// Item uid to its localised name in lower case.
    std::unordered_map<std::string, std::string> names;
};

Shared& shared() {
    return Runtime::get<Shared>();
}

// The reference points into the cache and holds until `ClearCache`; an `unordered_map` does not
// move its elements when it grows.
const std::string& loweredName(const std::string& uid) {
    auto& names = shared().names;
    auto found = names.find(uid);
    if (found == names.end())
        found = names.emplace(uid, strings::lower(localize(SalesSearch::GetDisplayName(uid)))).first;
    return found->second;
}

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    // Blank pieces are dropped, since an empty word would be contained in every name.
    for (const std::string& word : strings::split(strings::lower(text), " "))
        if (!strings::trim(word).empty())
            words.emplace_back(strings::trim(word));
    return words;
}

// For the words "red" and "gem", the name "red ruby" matches one of two: enough with `anyWord`,
// too few without. An empty word list would pass the second test as 0 == 0, so callers rule it out
// first.
bool entryMatches(const Value& entry, const std::vector<std::string>& words, bool anyWord) {
    const std::string& name = loweredName(entry["uid"_k].text());
    int matched = 0;
    for (const std::string& word : words)
        matched += strings::contains(name, word) ? 1 : 0;
    return anyWord ? matched > 0 : matched == static_cast<int>(words.size());
}

// Counts entries, not words or amounts: an entry that matches two words still adds 1.
int matchingEntries(const EmpireInAppSale& sale, const std::vector<std::string>& words, bool anyWord) {
    int count = 0;
    for (const Value& entry : sale.contents().items())
        count += entryMatches(entry, words, anyWord) ? 1 : 0;
    return count;
}

} // namespace

SalesSearch::Result SalesSearch::search(std::string_view text, bool anyWord) const {
    const std::vector<std::string> words = wordsOf(text);
    if (words.empty())
        return {};
    std::vector<std::pair<int, Ref<EmpireInAppSale>>> found;
    for (const auto& [id, sale] : _sales)
        if (const int count = matchingEntries(*sale, words, anyWord); count > 0)
            found.emplace_back(count, sale);
    // The order of the two sorts matters. The store's order comes first, then the count, and the
    // stable second sort keeps the store's order among equal counts: counts 1, 3, 1 become 3, 1, 1
    // with the two ones still in store order.
    stableSort(found, [](const auto& a, const auto& b) { return EmpireInAppSale::ComesFirst(a.second, b.second); });
    stableSort(found, [](const auto& a, const auto& b) { return a.first > b.first; });
    Result result;
    for (auto& [count, sale] : found)
        result.sales.push_back(std::move(sale));
    return result;
}

SalesSearch::Result SalesSearch::searchByUid(std::string_view uid) const {
    Result result;
    for (const auto& [id, sale] : _sales)
        for (const Value& entry : sale->contents().items())
            if (entry["uid"_k].view() == uid) {
                result.sales.push_back(sale);
                // One hit is enough; going on would list a sale twice when two of its entries hold
                // the item.
                break;
            }
    stableSort(result.sales, EmpireInAppSale::ComesFirst);
    return result;
}

std::string SalesSearch::GetDisplayName(std::string_view uid) {
    const StaticData* item = StaticData::FetchByUID(uid);
    const std::string name = item ? item->text("name"_k) : std::string();
    return name.empty() ? std::string(uid) : name;
}

void SalesSearch::ClearCache() {
    shared().names.clear();
}

void SalesSearch::SetSearchText(std::string text) {
    shared().text = std::move(text);
}

const std::string& SalesSearch::GetSearchText() {
    return shared().text;
}

Value SalesSearch::GetOrderedContents(const EmpireInAppSale& sale) {
    std::vector<Value> entries;
    for (const Value& entry : sale.contents().items())
        entries.push_back(entry);
    const std::vector<std::string> words = wordsOf(GetSearchText());
    if (!words.empty())
        stableSort(entries, [&](const Value& a, const Value& b) {
            // Any matching word counts here. Entries that both match or both miss compare as
            // equal, so each group keeps its order: bread, gem, wood, gem dust becomes gem, gem
            // dust, bread, wood for the text "gem".
            return entryMatches(a, words, true) && !entryMatches(b, words, true);
        });
    Value ordered = Value::list();
    for (Value& entry : entries)
        ordered.push(std::move(entry));
    return ordered;
}

} // namespace veldrane
