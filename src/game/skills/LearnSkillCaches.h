#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

#include <string_view>

namespace veldrane {

/// Hero skill learns and downgrades that wait to be sent.
class LearnHeroSkillCache final : public Singleton<LearnHeroSkillCache> {
public:
    /// The summed cost of the waiting entries of that type, a downgrade counting negative: only those of presets when
    /// the flag is set, only the others when not.
    double cachedSkillPointsByType(std::string_view /*skillType*/, bool /*preset*/) const {
        NOT_BUILT("LearnHeroSkillCache::cachedSkillPointsByType");
        return 0;
    }
};

/// Beast skill learns and downgrades that wait to be sent, of every beast.
class LearnBeastSkillCache final : public Singleton<LearnBeastSkillCache> {
public:
    /// The net cost of the waiting entries of that type id, as LearnHeroSkillCache counts it.
    double cachedSkillPointsByType(std::string_view /*skillTypeId*/, bool /*preset*/) const {
        NOT_BUILT("LearnBeastSkillCache::cachedSkillPointsByType");
        return 0;
    }
};

} // namespace veldrane
