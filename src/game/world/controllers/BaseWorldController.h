#pragma once

#include "framework/core/events/LuaEvent.h"
#include "framework/core/tasks/TaskQueue.h"
#include "game/world/controllers/WorldController.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// The events and the work queue that every world controller shares.
class BaseWorldController : public Object, public WorldController {
public:
    /// The keys of the marches to drop, where a chunk request failed; all of them when the list is empty. Absent when
    /// an answer was accepted.
    using DroppedMarches = std::optional<std::vector<std::string>>;
    using Effects = std::map<std::string, std::string>;

    BaseWorldController() = default;

    Connection addSyncTileListener(std::function<void(WorldMapLocation::Id)> listener) {
        return _syncTile.addListener(std::move(listener));
    }
    Connection addSyncChunksListener(std::function<void(const DroppedMarches&)> listener) {
        return _syncChunks.addListener(std::move(listener));
    }
    Connection addChunksOfInterestListener(std::function<void()> listener) {
        return _chunksOfInterest.addListener(std::move(listener));
    }
    /// With the place and whether the change asked to be announced.
    Connection addTileUpdateListener(std::function<void(WorldMapLocation::Id, bool)> listener) {
        return _tileUpdate.addListener(std::move(listener));
    }
    /// With the march's key and record; the record is absent once the march has gone.
    Connection addArmyDataListener(std::function<void(const std::string&, const Value&)> listener) {
        return _armyData.addListener(std::move(listener));
    }
    /// Tile key to effect text.
    Connection addEffectsListener(std::function<void(const Effects&)> listener) {
        return _effects.addListener(std::move(listener));
    }

    /// Whether the world scene shows this kind of controller now.
    template <class Controller> static bool isActive() {
        return dynamic_cast<Controller*>(activeController()) != nullptr;
    }

protected:
    void _fireSyncTileEvent(WorldMapLocation::Id id) { _syncTile(id); }
    void _fireSyncChunksEvent(const DroppedMarches& dropped) { _syncChunks(dropped); }
    void _fireChunksOfInterestEvent() { _chunksOfInterest(); }
    void _fireTileUpdateEvent(WorldMapLocation::Id id, bool notify) { _tileUpdate(id, notify); }
    void _fireArmyDataEvent(const std::string& key, const Value& march) { _armyData(key, march); }
    void _fireEffectsEvent(const Effects& effects) { _effects(effects); }

    /// Runs in a later frame, in the scheduler's slice, after the work scheduled before it.
    void _schedule(TaskFunction work);

private:
    static BaseWorldController* activeController();

    LuaEvent<WorldMapLocation::Id> _syncTile;
    LuaEvent<const DroppedMarches&> _syncChunks;
    LuaEvent<> _chunksOfInterest;
    LuaEvent<WorldMapLocation::Id, bool> _tileUpdate;
    LuaEvent<const std::string&, const Value&> _armyData;
    LuaEvent<const Effects&> _effects;
    TaskQueue _queue;
};

} // namespace veldrane
