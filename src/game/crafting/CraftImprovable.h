#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// The quality steps open from one quality of a piece of gear: by target quality, the price of getting there.
class CraftImprovableQuality final : public StaticRecord<CraftImprovableQuality> {
public:
    /// The step to that quality; one that does not exist() when there is none.
    Fields stepTo(int quality) const { return Fields(field("levels"_k)[Key(std::to_string(quality))]); }
    bool hasStepTo(int quality) const { return stepTo(quality).exists(); }

protected:
    bool numbersItsLevels() const override { return false; }
};

/// The star steps at one quality of a piece of gear: each star level's price and stats.
class CraftImprovableStar final : public StaticRecord<CraftImprovableStar> {
public:
    int starCount() const { return static_cast<int>(field("levels"_k).size()); }
    /// Counted from 1; one that does not exist() outside the list.
    Fields star(int level) const {
        return level >= 1 && level <= starCount() ? Fields(field("levels"_k).at(static_cast<std::size_t>(level - 1)))
                                                  : Fields();
    }
    CountMap benefitsAt(int level) const { return star(level).counts("static_benefits"_k); }

protected:
    bool numbersItsLevels() const override { return false; }
};

} // namespace veldrane
