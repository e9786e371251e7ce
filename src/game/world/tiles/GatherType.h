#pragma once

#include "framework/data/StaticData.h"

#include <optional>
#include <string>

namespace veldrane {

/// Maps a gather type number to a resource tile uid.
class GatherType final : public StaticRecord<GatherType> {
public:
    static std::optional<std::string> GetResourceTileUid(int gather_type, bool check_legacy_first);
    std::string resource_tile_uid() const { return text("resource_tile_uid"_k); }
};

} // namespace veldrane
