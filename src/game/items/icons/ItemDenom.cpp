#include "game/items/icons/ItemDenom.h"

#include "base/NotBuilt.h"

namespace veldrane::ItemDenom {

Markup GenerateRML(std::string_view, Background, double, std::optional<int>) {
    NOT_BUILT("ItemDenom::GenerateRML");
    return {};
}

Markup ForceItemImage(std::string_view) {
    NOT_BUILT("ItemDenom::ForceItemImage");
    return {};
}

} // namespace veldrane::ItemDenom
