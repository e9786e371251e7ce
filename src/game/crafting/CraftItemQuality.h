#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class Hero;

/// A grade of crafted gear and of crafting parts; its id is the quality.
class CraftItemQuality final : public StaticRecord<CraftItemQuality> {
public:
    /// The level of the quality named "quality_legendary", or 6 when there is none.
    static int getLegendaryQualityValue();

    std::string background() const { return text("background"_k); }
    std::string core_background() const { return text("core_background"_k); }
    std::string special_background() const { return text("special_background"_k); }
};

/// A kind of augment slot that gear of one type has.
class CraftAugment final : public StaticRecord<CraftAugment> {
public:
    /// By uid.
    static std::map<std::string, const CraftAugment*> AugmentsForType(std::string_view type);
    /// By id as text, as a crafted item keys its filled augment slots.
    static std::map<std::string, const CraftAugment*> AugmentsByIdForType(std::string_view type);
    static bool AugmentsExistForType(std::string_view type);

    /// In lower case.
    std::string getType() const;
    /// The bonus whose value scales the gem in this slot: for cores (craft type 1) and for recipe gear apart.
    std::string bonusMultiplierName(int craftType) const;
    /// What the slot's bonus requirements apply for that hero; empty without one.
    CountMap getAdditionalBenefits(const Hero* hero) const;
};

} // namespace veldrane
