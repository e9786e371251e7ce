#pragma once

#include "game/modes/caves/entry/PrizeCaveRootVariant.h"

/// The deployment's choice of the way into the prize cave.
namespace veldrane::PrizeCaveHelperVariant {

inline const PrizeCaveRootVariant& RootVariant() {
    return PrizeCaveRootVariantV2;
}

} // namespace veldrane::PrizeCaveHelperVariant
