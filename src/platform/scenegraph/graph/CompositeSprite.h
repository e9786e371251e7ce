#pragma once

#include "platform/scenegraph/graph/Sprite.h"

#include <map>

namespace veldrane::scenegraph {

class ParticleContext;

/// The contents of a composite-sprite file.
struct CompositeDescription final : Object {
    enum class Kind { Texture, Animation, Effect };

    struct Part {
        Kind kind = Kind::Texture;
        /// Empty for a plain rectangle, or for an animation that is the described file itself.
        std::string file;
        /// Empty for a part that always shows.
        std::string state = {};
        Vector3f position = {};
        std::optional<SizeF> size = {};
        ColorB color{255, 255, 255};
        /// Takes taps wherever it shows, outside the outline too, as a callout over the picture does.
        bool touchable = false;
    };

    struct State {
        bool startsOn = false;
        std::optional<Vector3f> position;
    };

    static Ref<CompositeDescription> Parse(std::string_view text);
    static Ref<CompositeDescription> Placeholder();

    std::vector<Part> parts;
    std::map<std::string, State, std::less<>> states;
    std::optional<SizeF> size;
    /// The corners of what can be touched; empty for all of it.
    std::vector<Vector2f> outline;
    bool isPlaceholder = false;
};

/// A picture made of parts, some of which show only while their state is on. State names are case-sensitive, any
/// number may be on at once, and a name that the file does not have is ignored.
class CompositeSprite final : public Drawable {
public:
    CompositeSprite() = default;
    explicit CompositeSprite(std::string_view file) { setReference(file); }
    ~CompositeSprite() override;

    /// Takes a description file, or an image or frame animation as its single part. Switched states, tint and state
    /// colours are kept. The same file again changes nothing.
    void setReference(std::string_view file);
    bool hasDescription() const { return static_cast<bool>(_description); }

    bool hasState(std::string_view state) const;
    bool isStateOn(std::string_view state) const;
    void setState(std::string_view state, bool on);
    /// The state's own position, or else that of its first part.
    std::optional<Vector3f> getStatePosition(std::string_view state) const;
    /// Plays the state's animations from their start.
    void startAnimationForState(std::string_view state, bool loop);
    /// Puts every animation at that many seconds.
    void refreshFromInstance(double time = 0);

    /// Tints every part, those of states with a colour of their own included.
    void setTint(const ColorB& tint);
    const ColorB& getTint() const { return _tint; }
    /// Takes the place of the tint for that state until the next `setTint`.
    void setColorForState(std::string_view state, const ColorB& color);

    /// As the file gives them, or else those of the parts that show.
    SizeF getDimensions() const;
    Quad getLocalQuad() const;
    /// Whether the point, in the composite's own space, lies inside its outline. True when it has none.
    bool isInOutline(Vector2f point) const;
    /// Whether the point, in the composite's own space, lies on a touchable part that shows.
    bool isOnTouchablePart(Vector2f point) const;
    /// The parts that show, from the back.
    std::vector<Ref<Sprite>> getSprites() const;

    /// Where the effects among the parts run; none do without it.
    void setParticleContext(const Ref<ParticleContext>& context);
    /// The composite's position in that context.
    void setEmitterOffset(const Vector3f& offset);

    void collect(RenderQueue& queue, const Placement& placement) const override;
    Bounds bounds() const override;

private:
    struct Piece {
        const CompositeDescription::Part* part;
        Ref<Sprite> sprite = {};
        Connection changed = {};
        bool shown = false;
        int emitter = -1;
    };

    Piece makePiece(const CompositeDescription::Part& part);
    void applyStates();
    void applyColors();
    void killEmitters();

    std::string _reference;
    Ref<const CompositeDescription> _description;
    std::vector<Piece> _pieces;
    std::map<std::string, bool, std::less<>> _switched;
    std::map<std::string, ColorB, std::less<>> _stateColors;
    ColorB _tint{255, 255, 255};
    Weak<ParticleContext> _particles;
    Vector3f _emitterOffset;
};

} // namespace veldrane::scenegraph
