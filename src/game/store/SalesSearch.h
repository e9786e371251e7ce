#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

class EmpireInAppSale;

/// Finds the sales whose contents match a text or hold an item, and puts the matching contents first while a search
/// runs. Item names are looked up once and kept in a cache that the whole store shares.
class SalesSearch final : public Object {
public:
    using Sales = std::map<std::int64_t, Ref<EmpireInAppSale>>;
    /// The sales found, best first: most matching entries, then the store's order.
    struct Result {
        std::vector<Ref<EmpireInAppSale>> sales;
    };

    explicit SalesSearch(Sales sales) : _sales(std::move(sales)) {}

    /// `anyWord`: a sale matches when one of the words does, else when all do.
    Result search(std::string_view text, bool anyWord) const;
    Result searchByUid(std::string_view uid) const;
    static std::vector<Ref<EmpireInAppSale>> getSales(const Result& result) { return result.sales; }
    void update(Sales sales) { _sales = std::move(sales); }

    /// The text key of the item's display name; the uid itself for none.
    static std::string GetDisplayName(std::string_view uid);
    static void ClearCache();

    /// The text that the store searches for now; empty while it does not.
    static void SetSearchText(std::string text);
    static const std::string& GetSearchText();
    /// The sale's contents, those that match the running search first.
    static Value GetOrderedContents(const EmpireInAppSale& sale);

private:
    Sales _sales;
};

} // namespace veldrane
