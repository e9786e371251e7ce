/*
 * Answers list markup's lookups on a sale record by key; an absent template_id or an unknown key
 * gives an empty value.
 */
#include "game/store/formatter/SaleUIData.h"

#include "game/store/EmpireInAppSale.h"

namespace veldrane {

Value SaleUIData::getField(Key key) const {
    if (key == "template_id"_k)
        return template_id ? Value(*template_id) : Value();
    if (key == "fp_id"_k)
        return fp_id;
    if (key == "ui_index"_k)
        return ui_index;
    if (key == "sale"_k)
        return sale;
    if (key == "view_id"_k)
        return view_id;
    return {};
}

} // namespace veldrane
