#include "game/buildings/popups/NeedRow.h"

#include "base/Numbers.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Subtree.h"

#include <cmath>

namespace veldrane {

namespace {

std::string amountText(double have, double need) {
    // In full, as the resource bar and the requirement rows write them: a short form would cut off the digits that
    // tell a shortfall from enough.
    return localize("building_need_amount",
                    {{"have", comma_format(std::floor(have))}, {"need", comma_format(std::ceil(need))}});
}

} // namespace

NeedRow NeedRow::OfAmount(std::string_view uid, double need, double have) {
    const StaticData* definition = StaticData::FetchByUID(uid);
    return {
        .image = definition ? definition->getImage() : std::string(),
        .name = definition ? localize(definition->getName()) : std::string(uid),
        .amount = amountText(have, need),
        .met = have >= need,
    };
}

void NeedRow::appendTo(const Subtree& popup) const {
    const Subtree row = popup.appendComponent("needs", "building_need");
    row.setImage("icon", image);
    row.setText("name", name);
    row.setText("amount", amount);
    row.setClass("amount", "bad", !met);
    row.setImage("mark", met ? "icon_check.svg" : "icon_cross.svg");
}

} // namespace veldrane
