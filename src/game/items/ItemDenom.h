#pragma once

#include "base/Markup.h"
#include "base/NotBuilt.h"

/// Item icons in their frames.
namespace veldrane::ItemDenom {

inline Markup GenerateRML(std::string_view /*itemUid*/) {
    NOT_BUILT("ItemDenom::GenerateRML");
    return {};
}

/// An icon that shows only that image.
inline Markup ForceItemImage(std::string_view /*image*/) {
    NOT_BUILT("ItemDenom::ForceItemImage");
    return {};
}

} // namespace veldrane::ItemDenom
