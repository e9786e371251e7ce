#pragma once

#include "base/Ref.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"

#include <memory>
#include <string_view>

namespace veldrane {

class DungeonScene;
class DungeonPartyFloorInfo;
class FullMapRooms;

namespace scenegraph {
class Layer;
class Node;
} // namespace scenegraph

/// The full map of the floor, drawn over the corridor while the player looks at it, and kept in step with the floor's
/// record while it is open.
class DungeonFullMap {
public:
    explicit DungeonFullMap(DungeonScene& scene);
    ~DungeonFullMap();

    void showMapLayer(bool show);
    void showFullMap();
    void hideFullMap();
    void initializeFullMap();
    void refreshFullMap();
    /// Draws the room of that code anew where what it shows has changed.
    void showRoom(FullMapRooms& drawn, const DungeonPartyFloorInfo& floor, int x, int y, std::string_view code);
    bool isFullMapShown() const { return bool(mapLayer); }
    /// A drag while the map is open moves it by that many window points; false when no map is open.
    bool drag(PointF by);

private:
    /// The sheet under the rooms, the floor's name over them and the hint that a tap closes the map.
    void addFrame();
    /// Sizes and places the floor's rooms so that the whole floor lies inside the sheet where it can.
    void layOut(int width, int height);
    /// Moves the map toward that place, as far as the sheet allows.
    void placeMap(PointF at);
    bool liesInSheet(int x, int y) const;
    void showRoomsInSheet();
    void showIfInSheet(int x, int y) const;

    DungeonScene& _scene;
    Ref<scenegraph::Layer> mapLayer;
    Ref<scenegraph::Node> mapSceneNode;
    /// What the open full map shows of each room.
    std::shared_ptr<FullMapRooms> _fullMapRooms;
    double roomSpriteSize;
    double entitySpriteSize;
    /// Where the rooms may lie on the sheet, in the layer's units, and the floor's size they were laid out for.
    RectF _roomsArea;
    int _laidOutWidth = 0;
    int _laidOutHeight = 0;
    double _roomScale = 1;
};

} // namespace veldrane
