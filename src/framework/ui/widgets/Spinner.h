#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

namespace veldrane {

namespace rml {
class Element;
}

/// Turns an image by the style sheet's animation for the class "rotating_spinner". It stops when its document unloads.
class Spinner final : public Object {
public:
    /// Inert without an element.
    explicit Spinner(Ref<rml::Element> image);
    ~Spinner() override { destroy(); }

    void rotate();
    /// Leaves the image upright and lets go of it.
    void destroy();
    bool isDestroyed() const { return !_image; }

private:
    Ref<rml::Element> _image;
    Connection _unloadListener;
};

} // namespace veldrane
