/*
 * Lets images in documents show composite sprites, running scenes and particle effects, each as a
 * picture with a size and a way to draw itself. The first two hold their element weakly and read
 * its attributes on each use, so changes to them take effect without a new picture. Views of the
 * same scene name share one object, which moves the scene on at most once a frame and ends it when
 * the last view is gone. The active scene is left to the director and does not show in a view.
 */
#include "platform/scenegraph/ScenePictures.h"

#include "base/Numbers.h"
#include "platform/app/Clock.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/SceneDirector.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/particles/ParticleContext.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

constexpr double kDefaultTargetSide = 512;
constexpr double kLongestTargetSide = 2048;

// The fallback also serves when the element is gone, so a picture may outlive it.
double attributeOf(const Weak<rml::Element>& element, std::string_view name, double fallback) {
    const rml::Element* alive = element.get();
    return alive ? alive->GetNumberAttribute(name, fallback) : fallback;
}

class CompositePicture final : public rml::Picture {
public:
    CompositePicture(rml::Element& image, Ref<CompositeSprite> composite)
        : _image(&image), _composite(std::move(composite)) {}

    SizeF getSize() const override { return frame() / gfx::Texture::kScale; }

    // Does not use the time step; it only carries the element's attributes over to the animated
    // sprites.
    void advance(double) override {
        const rml::Element* image = _image.get();
        if (!image)
            return;
        const double frameRate = image->GetNumberAttribute("anim-speed");
        const std::string loop = image->GetAttribute("anim-loop");
        for (const Ref<Sprite>& sprite : _composite->getSprites()) {
            if (const auto animated = sprite.as<AnimatedSprite>()) {
                // Only the exact texts "false" and "0" stop the looping; anything else loops.
                animated->setLoop(loop != "false" && loop != "0");
                // Zero or a negative number leaves the sprite's own rate in place.
                if (frameRate > 0)
                    animated->setFrameRate(frameRate);
            }
        }
    }

    void draw(gfx::Canvas& canvas, const RectF& box) override {
        Camera camera;
        camera.setOrthographic(frame());
        // Looks at the middle of the composite. A csprite-y of 10 with the middle at y 50 puts the
        // camera at 40, which shifts the picture the other way in the element.
        camera.setPosition(_composite->getLocalQuad().getCenter() -
                           Vector3f(0, attributeOf(_image, "csprite-y", 0), 0));
        _queue.begin(camera, box.size, {});
        _composite->collect(_queue, {});

        const gfx::Canvas::Scope scope(canvas);
        // The queue gets only the size of the box, so the canvas has to be moved to its position.
        canvas.translate(box.pos);
        _queue.submit(canvas, gfx::kAlphaBlend);
    }

private:
    /// The part of the composite's plane that fills the element.
    SizeF frame() const {
        const SizeF own = _composite->getDimensions();
        return {attributeOf(_image, "csprite-width", own.w), attributeOf(_image, "csprite-height", own.h)};
    }

    Weak<rml::Element> _image;
    Ref<CompositeSprite> _composite;
    RenderQueue _queue;
};

/// Keeps the scene of one name running for as long as any element shows it.
class Showing final : public Object {
public:
    // The registry holds its entries weakly, so only the views keep a Showing alive. Expired
    // entries are dropped on each call, and a missing one is made and registered.
    static Ref<Showing> Of(const std::string& sceneName) {
        auto& showings = Runtime::get<Registry>().byName;
        std::erase_if(showings, [](const auto& entry) { return entry.second.expired(); });
        Ref<Showing> showing = showings[sceneName].lock();
        if (!showing)
            showings[sceneName] = showing = make<Showing>(sceneName);
        return showing;
    }

    explicit Showing(std::string sceneName) : _sceneName(std::move(sceneName)) {}
    ~Showing() override {
        // Ends only the scene that this object showed, and only while it is still held by the
        // director and not active there. The shutdown test comes first, so the director is not
        // asked during shutdown.
        if (const Ref<Scene> shown = _scene.lock(); shown && !Runtime::isShuttingDown() && shown == offScreenScene())
            shown->endScene();
    }

    Ref<Scene> scene() const { return _scene.lock(); }

    void advance(double seconds) {
        const std::uint64_t frame = platform::Clock::GetInstance().getFrameNumber();
        // Several views may call this in one frame; only the first gets through, or the scene
        // would run at a multiple of its speed.
        if (std::exchange(_lastFrame, frame) == frame)
            return;
        // Looked up every frame, since a scene of that name may be added, replaced or activated at
        // any time.
        const Ref<Scene> scene = offScreenScene();
        // A scene that was missing or active in the director for a frame counts as new when it
        // returns, and so gets another try at loading.
        const bool isNew = std::exchange(_scene, scene).get() != scene.get();
        // One that failed to load is not asked again in every frame.
        if (scene && (isNew || scene->isActive()))
            scene->beginScene();
        if (scene)
            scene->update(seconds);
    }

private:
    struct Registry {
        std::map<std::string, Weak<Showing>> byName;
    };

    // Empty when there is no scene of that name, or when it is the active one, which the director
    // already updates and draws.
    Ref<Scene> offScreenScene() const {
        const SceneDirector& director = SceneDirector::GetInstance();
        const Ref<Scene> scene = director.getScene(_sceneName);
        return scene == director.getActiveScene() ? nullptr : scene;
    }

    std::string _sceneName;
    Weak<Scene> _scene;
    std::optional<std::uint64_t> _lastFrame;
};

class SceneView final : public rml::Picture {
public:
    SceneView(rml::Element& image, const std::string& sceneName) : _image(&image), _showing(Showing::Of(sceneName)) {}

    SizeF getSize() const override { return targetSize() / gfx::Texture::kScale; }
    void advance(double seconds) override { _showing->advance(seconds); }

    void draw(gfx::Canvas& canvas, const RectF& box) override {
        const Ref<Scene> scene = _showing->scene();
        if (!scene || !canvas.isRasterizing())
            return;
        // The target is kept between draws and made anew only when the attributes ask for another
        // size.
        if (!_target || _target->getSize() != targetSize())
            _target = gfx::Texture::RenderTarget(targetSize());
        render(*scene, canvas);
        canvas.drawImage(*_target, box);
    }

private:
    SizeF targetSize() const {
        const auto side = [this](std::string_view name) {
            // Without the attribute a side is 512; 5000 becomes 2048 and 0 becomes 1, so the
            // target never has an empty side.
            return clamp(attributeOf(_image, name, kDefaultTargetSide), 1, kLongestTargetSide);
        };
        return {side("rtt-width"), side("rtt-height")};
    }

    void render(Scene& scene, gfx::Canvas& canvas) {
        const gfx::Canvas::Scope scope(canvas);
        canvas.pushTarget(*_target);
        // Made after the target is pushed, so that the scene draws into the texture. Being
        // declared later, it is also destroyed before the scope restores the canvas.
        const DrawTarget target(canvas);
        scene.draw(*scene.getCamera());
    }

    Weak<rml::Element> _image;
    Ref<Showing> _showing;
    Ref<gfx::Texture> _target;
};

/// The emitter sits at the middle of the element, and its particles move with it.
class EffectPicture final : public rml::Picture {
public:
    explicit EffectPicture(Ref<ParticleContext> particles) : _particles(std::move(particles)) {}

    // Offers no size of its own, as an effect has no fixed extent.
    SizeF getSize() const override { return {}; }

    void draw(gfx::Canvas& canvas, const RectF& box) override {
        const gfx::Canvas::Scope scope(canvas);
        // A box at 10, 20 that measures 100 by 40 puts the emitter at 60, 40.
        canvas.translate(box.pos + PointF(box.size.w, box.size.h) / 2);
        _particles->draw(canvas);
    }

private:
    Ref<ParticleContext> _particles;
};

} // namespace

Ref<rml::Picture> ScenePictures::createComposite(rml::Element& image, const std::string& file) {
    const auto composite = make<CompositeSprite>(file);
    // A file that yields no description gives no picture.
    if (!composite->hasDescription())
        return {};
    return make<CompositePicture>(image, composite);
}

// Succeeds even if no scene has that name yet; the view shows it once it has been added.
Ref<rml::Picture> ScenePictures::createSceneView(rml::Element& image, const std::string& sceneName) {
    return make<SceneView>(image, sceneName);
}

Ref<rml::Picture> ScenePictures::createParticleEffect(rml::Element&, const std::string& file) {
    const auto particles = make<ParticleContext>(ParticleSpace::Document);
    // A negative index means that no emitter was made from the file.
    if (particles->createEmitter(file) < 0)
        return {};
    return make<EffectPicture>(particles);
}

} // namespace veldrane::scenegraph
