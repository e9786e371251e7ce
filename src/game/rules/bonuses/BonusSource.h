#pragma once

#include "game/rules/calculator/BonusCalculator.h"

#include <memory>

namespace veldrane {

class City;

/// The city and heroes that a calculation is for; usually `HeroesSourceContext::CreateLegacyContext()`.
class SourceContext : public BonusSource {
public:
    /// May be empty.
    virtual Ref<City> getCity() const = 0;
    /// Lasts as long as this context.
    virtual const BonusSource& getBonusSource() const = 0;
    /// For work that outlives the call.
    virtual std::shared_ptr<const SourceContext> clone() const = 0;
};

} // namespace veldrane
