#pragma once

#include "framework/data/StaticData.h"

#include <vector>

namespace veldrane {

class CasSpinLayout;

/// One game of the casino: a theme with its layouts, unlocked by requirements.
class CasinoGame final : public StaticRecord<CasinoGame> {
public:
    static constexpr int kDefaultCasinoLayoutType = 0;
    static constexpr int kEventCasinoLayoutType = 1;

    std::string display_name() const { return text("display_name"_k); }
    std::string banner_image() const { return text("banner_image"_k); }
    std::string lock_description() const { return text("lock_description"_k); }
    CountMap unlock_requirements() const { return counts("unlock_requirements"_k); }
    /// The uids of the game's layouts, in the sheet's order.
    std::vector<std::string> layouts() const;

    bool meetRequirements() const;
    /// The layout's own range holds, or it is the game's top layout, which is offered to players above every range.
    bool meetStrongholdLevelRequirement(const CasSpinLayout* layout) const;
    /// The game that holds the layout, or null.
    static const CasinoGame* GetByLayout(const CasSpinLayout& layout);
};

} // namespace veldrane
