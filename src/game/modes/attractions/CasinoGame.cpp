/*
 * Decides which casino layouts a player may use and which game a layout belongs to. A game lists
 * its layouts by uid, and the level checks resolve those uids to CasSpinLayout records and compare
 * their ranges with the empire's level.
 */
#include "game/modes/attractions/CasinoGame.h"

#include "game/city/Empire.h"
#include "game/modes/attractions/CasSpinLayout.h"
#include "game/rules/requirements/RequirementResult.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {

bool CasSpinLayout::meetStrongholdLevelRequirement() const {
    const int level = Empire::getLevel();
    return min_sh_level() <= level && level <= max_sh_level();
}

std::vector<std::string> CasinoGame::layouts() const {
    std::vector<std::string> uids;
    // The field maps each uid to a flag, and entries whose flag is not truthy are left out.
    for (const auto& [uid, included] : field("layouts"_k).fields()) {
        if (included.truthy())
            uids.push_back(uid);
    }
    return uids;
}

bool CasinoGame::meetRequirements() const {
    return Requirements::checkRequirements(unlock_requirements()).passed();
}

bool CasinoGame::meetStrongholdLevelRequirement(const CasSpinLayout* layout) const {
    if (!layout)
        return false;
    if (layout->meetStrongholdLevelRequirement())
        return true;
    const CasSpinLayout* top = nullptr;
    for (const std::string& uid : layouts()) {
        const CasSpinLayout* candidate = CasSpinLayout::GetByUID(uid);
        // Unknown uids and layouts with a maximum of 0 or less cannot become the top. The strict
        // comparison lets the earlier layout win a tie, so maxima of 10, 30 and 30 pick the
        // second.
        if (candidate && candidate->max_sh_level() > 0 && (!top || candidate->max_sh_level() > top->max_sh_level()))
            top = candidate;
    }
    return top == layout;
}

const CasinoGame* CasinoGame::GetByLayout(const CasSpinLayout& layout) {
    for (const CasinoGame* game : GetAll()) {
        for (const std::string& uid : game->layouts()) {
            if (uid == layout.uid())
                return game;
        }
    }
    return nullptr;
}

} // namespace veldrane
