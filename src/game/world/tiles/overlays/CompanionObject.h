#pragma once

#include "base/Value.h"
#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Node;
}

/// One companion monster's look: its model, its animations while marching and attacking, and its size and tint.
struct CompanionAnim {
    std::string mesh;
    std::string march_anim;
    std::string attack_anim;
    double scale = 1;
    std::string tint_color;
};

/// A few companion monsters shown with a march or with a city's defence: on a ring around a centre, or in the named
/// slots of a model. The objects come from a factory and go back to it.
class CompanionObject final : public Object {
public:
    struct ANIMATION_STATE {
        static constexpr std::string_view ATTACK = "ATTACK";
        static constexpr std::string_view MARCH = "MARCH";
    };
    /// What the factory is asked to make of one companion.
    struct ObjectData {
        std::string mesh;
        std::string animation;
        double scale = 1;
        Vector3f position;
        /// Radians about x, then degrees about y.
        Vector3f rotation;
        std::optional<ColorB> color;
        std::string key;
    };
    struct Factory {
        std::function<Ref<scenegraph::Node>(const ObjectData&)> make;
        std::function<void(const Ref<scenegraph::Node>&)> recycle;
    };
    struct Description {
        std::vector<CompanionAnim> companion_anims;
        Factory factory;
        std::optional<double> scale;
        double angle = 0;
        double distance = 0;
        std::string_view anim_state = ANIMATION_STATE::MARCH;
        Ref<scenegraph::Node> army_node;
    };

    /// The number of companions a march may show, whatever its records.
    static constexpr int kMaxVisibleCompanions = 3;
    /// The tilt of the camera that the armies are drawn for.
    static constexpr double ARMY_CAMERA_PITCH = 0.6;

    /// The companions of a record's list of companion animations.
    static std::vector<CompanionAnim> GetCompanionAnims(const Value& list);
    /// A factory of animated meshes, which it takes back by dropping them.
    static Factory MeshFactory();
    static double GetPositionOffset(int index, int total) { return (index - 1.0) / total; }
    /// From "r,g,b"; a part that is no number reads as 0. Nothing for an empty text.
    static std::optional<ColorB> TintToColorF(std::string_view text);

    explicit CompanionObject(Description description);

    void addCompanions();
    void removeCompanions();
    void unload();
    const Ref<scenegraph::Node>& root_node() const { return _root; }
    const std::vector<Ref<scenegraph::Node>>& companion_objs() const { return _objects; }
    /// How many companions show.
    int visibleMaximum() const;

private:
    Description _description;
    Ref<scenegraph::Node> _root;
    std::vector<Ref<scenegraph::Node>> _objects;
    bool _unloaded = false;
};

} // namespace veldrane
