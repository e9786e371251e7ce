#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// The mark that an alliance war leaves over a city it defeated.
class WarEmoji final : public StaticRecord<WarEmoji> {
public:
    std::string image() const { return text("image"_k); }
};

} // namespace veldrane
