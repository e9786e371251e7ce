#include "platform/gfx/device/PixelRects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace veldrane::gfx::pixels {
namespace {

/// Changed parts thrown at the list as a busy frame makes them: mostly small, now and then large, crowded together.
std::vector<PixelRect> busyFrame(std::uint32_t seed, int& side) {
    std::mt19937 random(seed);
    const int count = 40 + static_cast<int>(random() % 400);
    side = 200 + static_cast<int>(random() % 800);
    std::vector<PixelRect> rects;
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(random() % side), y = static_cast<int>(random() % side);
        const int width = 1 + static_cast<int>(random() % (1 + (random() % 3 == 0 ? 200 : 30)));
        const int height = 1 + static_cast<int>(random() % (1 + (random() % 3 == 0 ? 200 : 30)));
        rects.push_back({x, y, x + width, y + height});
    }
    return rects;
}

// Seed 1919 once sent the list round a merge and a cut for ever (a frozen window, in play); the others are a spread
// of busy frames. Whatever is added, the list ends, keeps to its count, never overlaps itself, and covers every
// pixel it was given.
TEST(DamageListTest, EveryBusyFrameEndsWithSeparateRectanglesThatCoverAllItWasGiven) {
    for (const std::uint32_t seed : {1919U, 1U, 7U, 42U, 311U, 2024U, 5003U, 9176U, 12345U, 19999U}) {
        SCOPED_TRACE(seed);
        int side = 0;
        const std::vector<PixelRect> added = busyFrame(seed, side);
        DamageList list;
        for (const PixelRect& rect : added)
            list.add(rect);
        const std::vector<PixelRect> kept = list.take();
        ASSERT_LE(kept.size(), kMostRects);
        for (std::size_t i = 0; i < kept.size(); ++i)
            for (std::size_t j = i + 1; j < kept.size(); ++j)
                ASSERT_TRUE(isEmpty(intersection(kept[i], kept[j])));
        const int edge = side + 201;
        std::vector<char> covered(static_cast<std::size_t>(edge) * edge, 0);
        for (const PixelRect& rect : kept)
            for (int y = rect.top; y < rect.bottom; ++y)
                for (int x = rect.left; x < rect.right; ++x)
                    covered[static_cast<std::size_t>(y) * edge + x] = 1;
        for (const PixelRect& rect : added)
            for (int y = rect.top; y < rect.bottom; ++y)
                for (int x = rect.left; x < rect.right; ++x)
                    ASSERT_TRUE(covered[static_cast<std::size_t>(y) * edge + x]) << x << "," << y;
    }
}

} // namespace
} // namespace veldrane::gfx::pixels
