#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A hero in the player's prison.
class CapturedHero final : public SyncedRecord<CapturedHero> {
public:
    /// Empty when there is no such portrait.
    static std::string get_captured_hero_portrait(std::string_view /*gender*/, int /*portraitId*/) {
        NOT_BUILT("CapturedHero::get_captured_hero_portrait");
        return {};
    }
};

} // namespace veldrane
