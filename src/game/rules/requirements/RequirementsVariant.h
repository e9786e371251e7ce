#pragma once

#include "game/rules/requirements/Checkers.h"

/// The kinds of requirement that only other deployments have. Here they are never met.
namespace veldrane::RequirementsVariant {

inline Requirements::Verdict checkEmpirePowerCount(const Requirements::Query&) {
    return {};
}
inline Requirements::Verdict checkCampaignChapter(const Requirements::Query&) {
    return {};
}
inline Requirements::Verdict checkBattleCompletion(const Requirements::Query&) {
    return {};
}
inline Requirements::Verdict checkHeroAbilityLevel(const Requirements::Query&) {
    return {};
}
inline Requirements::Verdict checkHeroRank(const Requirements::Query&) {
    return {};
}

} // namespace veldrane::RequirementsVariant
