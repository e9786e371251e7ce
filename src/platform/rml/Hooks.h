#pragma once

#include "base/Markup.h"
#include "base/Runtime.h"
#include "base/math/Rect.h"

namespace veldrane::gfx {
class Canvas;
}

namespace veldrane::rml {

class Document;
class Element;
class Event;

/// What documents need of the layer that gives them their behaviour. It plugs in with `Runtime::install`.
class ScriptHost : public Singleton<ScriptHost> {
public:
    virtual ~ScriptHost() = default;

    /// The document's tree is built, and its "load" comes next: the time to attach its controller.
    virtual void documentCreated(Document& /*document*/) {}
    /// Runs the text of an attribute such as "onclick".
    virtual void runHandler(Element& /*element*/, const std::string& /*source*/, Event& /*event*/) {}
    /// The text for `SetLocalizedText`; by default that of the translation engine.
    virtual std::string localize(std::string_view key, const Value& values);
    /// Sees all markup given to `SetInnerRML`, and may answer with other markup to set in its place.
    virtual std::optional<Markup> replaceInnerRML(const Markup& /*rml*/) { return std::nullopt; }
    /// The file to load in place of a document that the content lacks. The document keeps the name asked for.
    virtual std::optional<std::string> standInFor(std::string_view /*name*/) { return std::nullopt; }
};

/// Something that an element shows and that the document engine cannot draw itself. The element holds it for as long
/// as it shows it.
class Picture : public Object {
public:
    /// In points. It is asked for again in every frame.
    virtual SizeF getSize() const = 0;
    /// Called once in every frame while the element is in its document.
    virtual void advance(double /*seconds*/) {}
    virtual void draw(gfx::Canvas& canvas, const RectF& box) = 0;
};

/// Makes the pictures that come from the scene graph, which plugs in with `Runtime::install`. The element's
/// attributes say the rest: "csprite-width", "rtt-width", "anim-speed" and so on. Each may answer with nothing.
class ImageProvider : public Singleton<ImageProvider> {
public:
    virtual ~ImageProvider() = default;

    /// For a "src" that ends in ".xml".
    virtual Ref<Picture> createComposite(Element& /*image*/, const std::string& /*file*/) { return {}; }
    /// For `SetRenderScene`. Called when the element first needs the picture.
    virtual Ref<Picture> createSceneView(Element& /*image*/, const std::string& /*sceneName*/) { return {}; }
    /// For `StartParticleEffect`. It is drawn over the element's background, with the element's box.
    virtual Ref<Picture> createParticleEffect(Element& /*element*/, const std::string& /*file*/) { return {}; }
};

} // namespace veldrane::rml
