#pragma once

#include "base/math/Color.h"
#include "framework/data/StaticData.h"

namespace veldrane {

/// The colours of the marches of one tier, by who sees them.
class TroopTier final : public StaticRecord<TroopTier> {
public:
    struct Entry {
        const TroopTier* data = nullptr;
        ColorB you;
        ColorB alliance;
        ColorB enemy;
        ColorB king;
    };

    /// "r,g,b,a"; a missing or malformed channel is 0.
    static ColorB getColorByString(std::string_view text);
    /// Absent for a tier that is not above 0 or that no row has.
    static std::optional<Entry> GetByTier(const Value& tier);

    int tier() const { return integer("tier"_k); }

    static void Load();

private:
    void _update() override;
    Entry entry() const;
};

} // namespace veldrane
