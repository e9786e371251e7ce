/*
 * Opens the item store on the player's own items, then reports completion at once; any other uid
 * is ignored without calling onFinish.
 */
#include "game/items/InventoryGotoDestination.h"

#include "framework/scene/navigation/DocumentStack.h"
#include "game/app/GameUtils.h"
#include "platform/rml/Document.h"

namespace veldrane {

void InventoryGotoDestination::go(std::string_view uid, const Value&, OnFinish onFinish) {
    if (uid != LISTENERS[0])
        return;
    pushDocument(GameUtils::GetItemStore(), {{"starting_tab", "my_items"}});
    if (onFinish)
        onFinish();
}

} // namespace veldrane
