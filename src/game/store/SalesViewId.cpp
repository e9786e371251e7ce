/*
 * Looks up the view record of a sale and applies it to the sale's document. A view id without a
 * record adds no template class and does not keep a sold-out sale on show.
 */
#include "game/store/SalesViewId.h"

#include "game/app/utils/StyleUtils.h"
#include "game/store/EmpireInAppSale.h"
#include "platform/rml/Document.h"

namespace veldrane {

bool SalesViewId::ShowOnSoldOut(const EmpireInAppSale& sale) {
    const SalesViewId* view = GetByViewId(sale.view_id());
    return view && view->show_on_sold_out();
}

void SalesViewId::FormatSale(std::string_view viewId, const Ref<rml::Document>& document, const Ref<rml::Element>&) {
    const SalesViewId* view = GetByViewId(viewId);
    if (!document || !view || view->template_name().empty())
        return;
    // A template name of "wide" gives the class `sale_template_wide`.
    document->AddClass("sale_template_" + view->template_name());
}

void SalesViewId::FormatDynamicElements(const Ref<rml::Document>& document, EmpireInAppSale& sale) {
    if (document)
        renderDynamicElements(document, sale.dynamic_elements(), sale.getTextSubstitutions());
}

} // namespace veldrane
