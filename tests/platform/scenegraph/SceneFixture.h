/*
 * Gives scene graph tests a running client, an active scene and helpers that draw coloured squares
 * and read the window back. Tests add nodes to the layer, then compare colorAt with the named
 * colours.
 */
#pragma once

#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/SceneDirector.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::scenegraph {

inline constexpr ColorB kRed{255, 0, 0};
inline constexpr ColorB kGreen{0, 255, 0};
inline constexpr ColorB kBlue{0, 0, 255};
inline constexpr ColorB kBlack{0, 0, 0};

/// An active black scene with one depth-sorted layer, whose world coordinates are those of the window.
class SceneFixture : public testing::Test {
protected:
    SceneFixture() {
        scene->setBackgroundColor(kBlack);
        scene->addLayer(layer);
        SceneDirector::GetInstance().setActiveScene(scene);
    }

    // The node belongs to no layer yet; the caller adds it.
    static Ref<SpriteNode> square(const ColorB& color, const Vector3f& position, double side = 20) {
        const auto sprite = make<Sprite>();
        sprite->setDimensions({side, side});
        sprite->setTint(color);
        const auto node = make<SpriteNode>(sprite);
        node->setPosition(position);
        return node;
    }

    /// The colour on screen at a window point.
    static ColorB colorAt(int x, int y) {
        const gfx::Image image = gfx::Window::GetInstance().capture(1);
        // Image rows count from the top and window points from the bottom, so y = 0 reads row
        // height - 1.
        const gfx::Rgba pixel = image.at(x, image.height() - 1 - y);
        return ColorB(pixel.r, pixel.g, pixel.b);
    }

    void writeImage(const std::string& name, const std::string& fill) {
        client.writeContent(name, "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                                  "<rect width='40' height='20' fill='" +
                                      fill + "'/></svg>");
    }

    // Declaration order matters: the client is built before the scene and destroyed after it, and
    // camera is taken from a scene that must already exist.
    TestClient client{{.sampleContent = false}};
    Ref<Scene> scene = make<Scene>("Stage");
    Ref<Layer> layer = make<Layer>(LayerOptions{.sortMode = SortMode::BackToFrontZ});
    // Refers into the scene, so it is not for use once a test has given the scene up.
    Camera& camera = *scene->getCamera();
};

inline testing::AssertionResult isNear(const Vector3f& actual, const Vector3f& expected, double tolerance = 1e-3) {
    // Compares the length of the difference, not each axis: 0.0005 off on one axis passes at the
    // default tolerance.
    if ((actual - expected).getLength() <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual.toString() << " is not " << expected.toString();
}

} // namespace veldrane::scenegraph
