#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A fish, or junk, that can be caught; each quality may show it differently.
class FishingFishDef final : public StaticRecord<FishingFishDef> {
public:
    static constexpr int kTypeJunk = 1;

    int type() const { return integer("type"_k); }
    bool isJunk() const { return type() == kTypeJunk; }
    /// The entries of the qualities, quality 1 first.
    Value qualities() const { return field("qualities"_k); }
    std::string background() const { return text("background"_k); }

    int getMaxLevel() const;
    /// A field of the quality's entry; the fallback when the entry or the field is missing.
    Value getLevelProperty(const Value& level, Key name, Value fallback = {}) const;
    /// The quality's own background, else the fish's.
    std::string getBackground(const Value& level) const;
};

} // namespace veldrane
