/*
 * Prepares prize cells for the event pages: one function resolves a positional prize entry into
 * display fields, the other fills the cell's icon element. A prize linked to another city may name
 * an item that the static data lacks, so linked name and image take precedence over the item's
 * own.
 */
#include "game/events/GameEventsV2Util.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "game/items/icons/ItemDenom.h"
#include "platform/rml/Element.h"

namespace veldrane {

Value GameEventsV2Util::GetPrizeData(const Value& prizeList) {
    const std::string itemUid = prizeList.at(0).text();
    const Value linkedName = prizeList.at(2);
    const Value linkedUser = prizeList.at(3);
    const Value linkedImage = prizeList.at(4);
    const StaticData* item = itemUid.empty() ? nullptr : StaticData::FetchByUID(itemUid);
    const bool hasLinkedName = linkedName.isText() && !linkedName.view().empty();
    // A linked name alone is enough to go on, so `item` may still be null below.
    if (!hasLinkedName && !item) {
        log::critical("Missing (feature gated?) favor item with id: %s", itemUid);
        return {};
    }
    const double quantity = prizeList.at(1).number();
    std::string name;
    // The other-city wording needs both name and user. With a name but no user, the item's own
    // name is used, or the unknown-item text when there is no item.
    if (hasLinkedName && linkedUser.isPresent())
        name = Localizator::Localize("item_name_for_other_city", {{"name", Localizator::Localize(linkedName)},
                                                                  {"other_user", Localizator::Localize(linkedUser)}});
    else if (item && !item->getName().empty())
        name = Localizator::Localize(item->getName());
    else
        name = Localizator::Localize("unknown_favoritem_name");
    return {{"item_uid", itemUid},
            {"item_name", name},
            {"item_image", linkedImage},
            {"quantity_strings", "x" + NumberFormatter::abbreviateNum(quantity, 9999)}};
}

void GameEventsV2Util::SetItemIcon(const Value& bindInfo, std::string_view itemUid, std::string_view linkedImage) {
    const Ref<rml::Element> element = bindInfo["elem"_k].as<rml::Element>();
    if (!element)
        return;
    // With both arguments empty the element keeps its present content.
    if (!linkedImage.empty())
        element->SetInnerRML(ItemDenom::ForceItemImage(linkedImage));
    else if (!itemUid.empty())
        element->SetInnerRML(ItemDenom::GenerateRML(itemUid));
}

std::string GameEventsV2EventDetailsVariant::formatValue(double value) {
    return NumberFormatter::localize(value);
}

} // namespace veldrane
