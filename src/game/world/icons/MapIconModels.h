#pragma once

#include "framework/core/tasks/BatchUpdater.h"
#include "framework/data/StaticData.h"
#include "framework/data/Watcher.h"
#include "framework/data/streams/Pipe.h"
#include "framework/data/streams/Source.h"
#include "game/world/model/WorldMapLocation.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class WorldController;

/// Which icons a kind of tile object shows at each level of detail.
class TileObjectTypeLODDef final : public StaticRecord<TileObjectTypeLODDef> {};

/// The icon data of one level of detail of the zoomed-out map: macro chunks around the camera, as the server and the
/// real-time channel send them, broken down into chunks and tiles, each tile turned into a render record.
class BaseMapIconModel : public Object {
public:
    /// Chunk columns and rows run from 0 to this.
    static constexpr int kMaxChunkCoordinate = 77;

    explicit BaseMapIconModel(WorldController* controller);
    ~BaseMapIconModel() override;

    int mip_level() const { return _mipLevel; }
    void shutdown();
    /// The stream of render records; pipes attach after it.
    const Ref<Pipe>& stream() const { return _renderInfoStream; }
    void sendAll();
    void requestData(int province_id, WorldMapLocation::Id location, int chunkRadius);
    /// A table of macro chunk records, or a list of them.
    virtual void setMacroChunks(const Value& macroChunks);
    void unsetMacroChunksExcept(const Value& keep);
    bool hasMacroChunkId(const Value& id) const;
    const Ref<Watcher>& macroChunks() const { return _macroChunks; }
    void onUpdate(double dt);
    /// Whether the first request has gone out.
    int incremental() const { return _incremental; }
    std::size_t tileCount() const { return _tiles->count(); }

    /// Empty when the tile shows no icon at this level; a stub with only `key` for a removal.
    virtual Value getRenderInfoForTile(const Value& tile, bool isRemove) const = 0;

protected:
    void setMipLevel(int level) { _mipLevel = level; }
    WorldController* tile_controller;

private:
    void onMacroChunkChange(const Watcher::Change& change);
    void onChunkChange(const Watcher::Change& change);

    int _mipLevel = 0;
    Ref<Watcher> _macroChunks = make<Watcher>();
    Ref<Watcher> _chunks = make<Watcher>();
    Ref<Watcher> _tiles = make<Watcher>();
    Ref<WatcherSource> _tileSource;
    Ref<Pipe> _renderInfoStream;
    BatchUpdater<std::string, Value> _updater;
    int _incremental = 0;
    std::vector<Connection> _unloadCbs;
};

/// Macro chunks of 8 by 8 chunks: cities, creatures, resources and the wonder, each in a frame with its level.
class MidZoomMapIconModel final : public BaseMapIconModel {
public:
    static constexpr std::string_view kContainer = "world_building_resource_midzoom.qdpf";

    explicit MidZoomMapIconModel(WorldController* controller);
    Value getRenderInfoForTile(const Value& tile, bool isRemove) const override;
};

/// Macro chunks of 128 by 128 chunks: the player's and the alliance's cities, creatures and the wonder.
class HighZoomMapIconModel final : public BaseMapIconModel {
public:
    explicit HighZoomMapIconModel(WorldController* controller);
    /// The first macro chunk of a batch also lists the player's own city.
    void setMacroChunks(const Value& macroChunks) override;
    Value getRenderInfoForTile(const Value& tile, bool isRemove) const override;
};

} // namespace veldrane
