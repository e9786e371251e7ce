#pragma once

#include "game/world/tiles/delegates/BasicTileDelegate.h"

#include <array>
#include <optional>
#include <string_view>

namespace veldrane {

/// Draws the object that stands on a tile over its terrain: its art, its owner's name and its level. The delegate of
/// each kind starts from this and adds what is its own.
class MapObjectTileDelegate : public BasicTileDelegate {
public:
    void loadResource(WorldMapTile& tile, const Province* province) const override;

protected:
    /// Empty draws no object.
    virtual std::string objectImage(const WorldMapTile& tile) const;
    virtual int objectLevel(const WorldMapTile& tile) const;
    virtual std::string objectName(const WorldMapTile& tile) const;
};

template <class Self, class Base = MapObjectTileDelegate> class TileDelegateOf : public Base, public Singleton<Self> {
public:
    using Singleton<Self>::GetInstance;
};

class WonderTileDelegate final : public TileDelegateOf<WonderTileDelegate> {
public:
    /// The animation states of wonder art, by the wonder's timing.
    static constexpr std::string_view kNormalState = "normal";
    static constexpr std::string_view kContestedState = "contested";
    static constexpr std::string_view kProtectionState = "protection";
    static constexpr std::array<std::string_view, 3> WonderStates{kNormalState, kContestedState, kProtectionState};

protected:
    /// The wonder itself stands on its tile; the rest of its area is bare.
    std::string objectImage(const WorldMapTile& tile) const override;
    /// The wonder's tile carries its name, so that the player knows what a rally there is against.
    std::string objectName(const WorldMapTile& tile) const override;
};

/// Chooses the delegate that draws a tile, from its record alone.
namespace TileDelegateFactory {

const WorldTileDelegate& getDelegate(const WorldMapTile& tile);

} // namespace TileDelegateFactory

} // namespace veldrane
