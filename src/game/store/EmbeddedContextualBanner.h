#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "game/app/utils/StyleUtils.h"
#include "game/store/banners/FavorBanner.h"
#include "platform/app/ZRTimer.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class EmpireInAppSale;
namespace rml {
class Document;
class Element;
} // namespace rml

/// One sale that the server tied to a feature's page, shown inside that page with its countdown. It picks its sale
/// once, among those of the lowest view order, and neither turns nor follows later changes of the sales; only the
/// store's prices, when they come after it was drawn, draw it again.
class EmbeddedContextualBanner final : public Object {
public:
    EmbeddedContextualBanner(int referrer, const Ref<rml::Element>& parent_element, std::string_view pageName);

    /// Empty while embedded sales are off. Nothing shows without a placeholder or a sale for the page.
    static Ref<EmbeddedContextualBanner> Create(int referrer, const Ref<rml::Element>& parent,
                                                std::string_view pageName);
    /// Whether an active thin sale names that page; the feature gate is the caller's.
    static bool HasContextualSale(std::string_view pageName);
    /// In the order in which the sale model lists them.
    static std::vector<Ref<EmpireInAppSale>> AllGetContextualSales(std::string_view format, std::string_view pageName);
    /// One of those of the lowest view order, at random; empty for none. Sorts the list.
    static Ref<EmpireInAppSale> GetRandomSale(std::vector<Ref<EmpireInAppSale>>& choices);

    int countBanners() const { return static_cast<int>(_banners.size()); }
    bool hasPromosToShow() const { return countBanners() > 0; }
    const Ref<EmpireInAppSale>& shown() const { return _shown; }
    void close();

private:
    void init() override;
    void preload_rcss();
    void renderPromo(const Ref<EmpireInAppSale>& promo);
    void setupEventData();
    void startCountdown(const Ref<EmpireInAppSale>& promo);
    void onProductsLoaded();

    int _referrer = 0;
    std::string _pageName;
    std::vector<Ref<EmpireInAppSale>> _banners;
    Ref<rml::Element> _parent;
    Weak<rml::Document> _doc;
    Ref<rml::Element> _elem;
    Ref<EmpireInAppSale> _shown;
    std::map<std::int64_t, Ref<rml::Element>> _containers;
    StyleSheetCache _stylesheets;
    ScopedTimer _countDownTimer;
    Connection _productsListener;
    ReferrerHooks _referrerHandlers;
};

} // namespace veldrane
