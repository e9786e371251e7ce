#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "game/rules/flows/ElementSearchResult.h"

#include <functional>
#include <optional>
#include <string_view>

namespace veldrane {

class CityScene;
class RenderBuilding;
class SyncedBuilding;

/// What the guided flows ask of the city, its scene and the search for a document's element, which boot plugs in.
/// Without them no building and no element is ever found, so every flow that needs one fails.
class FlowHooks : public Singleton<FlowHooks> {
public:
    using Callback = std::function<void()>;

    virtual ~FlowHooks() = default;

    // The buildings of the current city, by the slots they stand on.

    virtual std::optional<int> slotOf(const SyncedBuilding& /*building*/) const { return std::nullopt; }
    virtual std::optional<int> slotWithTutorialTag(std::string_view /*tag*/) const { return std::nullopt; }
    /// A building still under construction does not count.
    virtual std::optional<int> highestLevelSlot(std::string_view /*uid*/) const { return std::nullopt; }
    /// A building that repairs into the uid, or whose unlock rewards it.
    virtual std::optional<int> slotThatBecomes(std::string_view /*uid*/) const { return std::nullopt; }
    virtual bool holdsBuilding(int /*slotId*/) const { return false; }
    /// An empty slot where the building can be built now.
    virtual std::optional<int> emptySlotFor(std::string_view /*uid*/) const { return std::nullopt; }
    /// An empty slot of the building's location that can be unlocked.
    virtual std::optional<int> unlockableSlotFor(std::string_view /*uid*/) const { return std::nullopt; }

    // The city scene.

    /// Makes the city the active scene; empty when there is none.
    virtual Ref<CityScene> showCityScene() { return nullptr; }
    /// Empty when the slot shows no building.
    virtual Ref<RenderBuilding> renderBuilding(const CityScene& /*scene*/, int /*slotId*/) const { return nullptr; }
    /// Brings the building into view and marks it. The arrow and the callback are for a scene with target control.
    virtual void markBuilding(CityScene& /*scene*/, RenderBuilding& /*building*/, int /*slotId*/, bool /*showArrow*/,
                              const Callback& /*onScrollComplete*/) {}
    virtual void unmarkBuildings(CityScene& /*scene*/) {}
    virtual Connection onTouched(RenderBuilding& /*building*/, Callback /*listener*/) { return {}; }
    /// As the player's tap on it would.
    virtual void touchBuilding(CityScene& /*scene*/, const Ref<RenderBuilding>& /*building*/) {}

    /// The first visible element of that id in the open documents.
    virtual std::optional<ElementSearchResult> searchAllLocations(std::string_view /*rmlId*/) const {
        return std::nullopt;
    }
};

} // namespace veldrane
