#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// What a conversion of troops by some tiers grants, by the tier of the troops converted.
class FreeConversionBuff final : public StaticRecord<FreeConversionBuff> {
public:
    /// The `buffs` as the sheet holds them; an empty list when no row fits.
    static Value GetBuffs(int tierDelta, int sourceTier) {
        for (const FreeConversionBuff* row : GetAll()) {
            if (row->integer("tier_delta"_k) != tierDelta)
                continue;
            for (const Fields& level : row->rows("levels"_k)) {
                if (level.integer("source_tier"_k) == sourceTier)
                    return level.field("buffs"_k);
            }
        }
        return Value::list();
    }
};

} // namespace veldrane
