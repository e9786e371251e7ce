#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// What a hero does by itself in the alliance cave, by hero; the cave's pages read and build `settings`.
class ApcAutoPlaySyncedSettings final : public SyncedRecord<ApcAutoPlaySyncedSettings> {
public:
    /// The entry of `settings` that holds the item choices.
    static constexpr std::string_view ITEMS_INDEX = "items";

    Value settings() const { return field("settings"_k); }

    /// The server answers with a synced update of the hero's record.
    static void SetByHero(int heroId, const Value& settings);
    /// Empty without a record or settings.
    static Value GetByHero(int heroId);
};

} // namespace veldrane
