#include "game/store/SalesViewId.h"

#include "game/store/EmpireInAppSale.h"

namespace veldrane {

bool SalesViewId::ShowOnSoldOut(const EmpireInAppSale& sale) {
    const SalesViewId* view = GetByViewId(sale.view_id());
    return view && view->show_on_sold_out();
}

} // namespace veldrane
