#pragma once

#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"

namespace veldrane {

/// What goes into a potion.
class CraftIngredient final : public StaticRecord<CraftIngredient> {
public:
    /// A text key.
    std::string adjective() const { return text("adjective"_k); }
};

/// A kind of potion.
class CraftVial final : public StaticRecord<CraftVial> {
public:
    /// Localised. The ingredient may be null.
    std::string getPotionName(const CraftIngredient* ingredient) const {
        return localize("empirecraftitem_name", {{"adjective", ingredient ? localize(ingredient->adjective()) : ""},
                                                 {"output_name", localize(text("output"_k))}});
    }
};

} // namespace veldrane
