#include "game/store/EmbeddedContextualBanner.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/catalogue/costs/ItemShop.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PromotionController.h"
#include "platform/rml/Element.h"

namespace veldrane {

bool EmbeddedContextualBanner::HasContextualSale(std::string_view page_name) {
    return !PromotionController::SalesForPage(page_name).empty();
}

Ref<EmbeddedContextualBanner> EmbeddedContextualBanner::Create(int referrer, const Ref<rml::Element>& parent,
                                                               std::string_view page) {
    if (!parent || !GameFeatureProvince::isActive("EmbeddedSalesFeature"))
        return {};
    const std::vector<Ref<EmpireInAppSale>> sales = PromotionController::SalesForPage(page);
    if (sales.empty())
        return {};
    const std::int64_t fpId = sales.front()->fp_id();
    const Ref<rml::Element> banner = parent->AppendChildFromRML(
        markup("<div class='embedded_sale button gold_btn'>{}</div>", localize("embedded_sale_offer")));
    Ref<EmbeddedContextualBanner> made = make<EmbeddedContextualBanner>();
    if (banner)
        made->_click = banner->AddEventListener(
            "click", [fpId, referrer](rml::Event&) { ItemShop::OpenGoldStore({{"scroll_to_sale", fpId}}, referrer); });
    return made;
}

} // namespace veldrane
