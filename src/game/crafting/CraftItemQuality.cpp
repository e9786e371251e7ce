/*
 * Looks up quality and augment records and derives values from them. The legendary quality is
 * found by name through an index kept in Runtime, with a constant as the fallback. The augment
 * lookups build on each other: the map by id and the existence check both go through
 * AugmentsForType, which walks the records again on each call.
 */
#include "game/crafting/CraftItemQuality.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "game/crafting/CraftUtils.h"
#include "game/military/heroes/BonusRequirement.h"

namespace veldrane {

namespace {

/// Built on first use and kept, as the sheet of qualities does not change its names in a run.
struct QualityNames {
    std::map<std::string, const CraftItemQuality*, std::less<>> byName;
};

} // namespace

int CraftItemQuality::getLegendaryQualityValue() {
    QualityNames& names = Runtime::get<QualityNames>();
    // An empty index means that it is not built yet. When two qualities share a name, the one
    // visited last wins.
    if (names.byName.empty()) {
        for (const CraftItemQuality* quality : GetAll())
            names.byName[quality->text("name"_k)] = quality;
    }
    const auto found = names.byName.find(CraftUtils::kLegendaryQualityName);
    // An id of 0 is treated like a missing name, so both end in the warning and the constant.
    const int value = found == names.byName.end() ? 0 : found->second->id();
    if (value != 0)
        return value;
    log::warning("Quality value not found for name (%s). Defaulting to %s", CraftUtils::kLegendaryQualityName,
                 CraftUtils::kLegendaryQualityId);
    return CraftUtils::kLegendaryQualityId;
}

std::map<std::string, const CraftAugment*> CraftAugment::AugmentsForType(std::string_view type) {
    // Both sides are compared in lower case, as getType() lowers the record's side: "Helm" finds
    // "helm".
    const std::string wanted = strings::lower(type);
    std::map<std::string, const CraftAugment*> found;
    for (const CraftAugment* augment : GetAll()) {
        if (augment->getType() == wanted)
            found[augment->uid()] = augment;
    }
    return found;
}

// The keys sort as text, so id 10 comes before id 2.
std::map<std::string, const CraftAugment*> CraftAugment::AugmentsByIdForType(std::string_view type) {
    std::map<std::string, const CraftAugment*> byId;
    for (const auto& [uid, augment] : AugmentsForType(type))
        byId[std::to_string(augment->id())] = augment;
    return byId;
}

bool CraftAugment::AugmentsExistForType(std::string_view type) {
    return !AugmentsForType(type).empty();
}

std::string CraftAugment::getType() const {
    return strings::lower(text("type"_k));
}

std::string CraftAugment::bonusMultiplierName(int craftType) const {
    return text(craftType == CraftUtils::kCraftTypeCore ? "core_bonus_mult"_k : "bonus_mult"_k);
}

CountMap CraftAugment::getAdditionalBenefits(const Hero* hero) const {
    CountMap benefits;
    if (!hero)
        return benefits;
    // Only the keys matter here: they name the requirements, and the counts are ignored. A uid
    // without a record adds nothing.
    for (const auto& [uid, unused] : counts("additional_bonus_requirements"_k)) {
        if (const BonusRequirement* requirement = BonusRequirement::GetByUID(uid))
            Counts::accumulate(benefits, requirement->getAppliedBenefits(*hero));
    }
    return benefits;
}

} // namespace veldrane
