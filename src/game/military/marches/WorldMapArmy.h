#pragma once

#include "base/math/Color.h"
#include "base/math/Vector.h"
#include "framework/data/Fields.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldrane {

class HighZoomArmy;
class MarchArmy;
class MidZoomArmy;
class WorldSceneBase;

/// One march on the world map, for the player's own marches and other players' alike: it moves its drawing along the
/// march line by the record's times, and owns the close-zoom drawing and the zoomed-out icons while it is in view.
///
/// The class-level functions name marches by their world-map key.
class WorldMapArmy final : public Object {
public:
    /// The four parts of a march's key.
    struct KeyParts {
        std::int64_t user_id = 0;
        int empire_id = 0;
        int city_id = 0;
        int army_id = 0;
    };

    static std::string generateKey(std::int64_t user_id, int empire_id, int city_id, int army_id);
    /// Parts that cannot be read are 0.
    static KeyParts splitKey(std::string_view key);
    /// From a march record's owner fields and its `army_id`, or `id` where that is absent.
    static std::string getKey(const Fields& march);
    /// Whether marches of that type are fighting at their destination rather than marching.
    static bool IsInCombatType(std::string_view type);

    WorldMapArmy(std::string key, WorldSceneBase& scene);
    ~WorldMapArmy() override;

    /// Takes the march's record, as the server sent it again.
    void setRecord(const Value& march);
    /// Moves the drawing to where the record's times put it now. Only marches in view are moved.
    void update();
    /// Builds the drawing and icons when the march comes into view, and hands them back when it leaves.
    void setInView(bool inView);
    bool isInView() const { return _inView; }
    /// Frees everything drawn; the march is gone.
    void release();

    /// Where it stands now, in the world.
    Vector3f position() const;
    /// The corners of the box around its line, in the world.
    std::pair<Vector3f, Vector3f> lineBounds() const;

    // What the drawing, the icons and the radial menu read.

    const std::string key;
    std::string type;
    std::string anim_attrib;
    bool is_invader = false;
    Fields data;
    Weak<WorldSceneBase> scene;
    Ref<MarchArmy> march_army;
    Ref<MidZoomArmy> mid_zoom;
    Ref<HighZoomArmy> high_zoom;
    /// Set when the player opens the march's information.
    bool followed = false;
    Vector3f srcPos;
    Vector3f dstPos;

    bool isHeroArmy() const;
    ColorB flagColor() const;
    std::string getFromNameForDisplay() const;
    /// The share of the current leg already marched, 0 to 1.
    double getProgress() const;
    /// The length of the current leg, in seconds.
    double marchTime() const { return _end - _start; }
    /// Tiles a second, which scrolls the line's texture.
    double speed() const;
    bool isReturning() const;
    bool isSelf() const;
    bool isIncomingAttack() const;
    std::string getLineAsset() const;
    /// What a tap on the troops does: the radial menu of the march.
    void onClicked();

private:
    void buildDrawing();
    void freeDrawing();

    double _start = 0;
    double _end = 0;
    double _heading = 0;
    bool _inView = false;
};

} // namespace veldrane
