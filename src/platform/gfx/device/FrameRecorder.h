#pragma once

#include "platform/gfx/device/Backend.h"

#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace veldrane::gfx {

/// What of the output a frame must draw again to look as it should.
struct Damage {
    bool everything = false;
    /// With everything: only because the damage grew past its limit, so that each target is as it was.
    bool isPastLimit = false;
    /// Apart from each other, so that no pixel is drawn twice.
    std::vector<PixelRect> rects;

    bool isNone() const { return !everything && rects.empty(); }
    static Damage Everything() { return {.everything = true}; }
};

/// Keeps what one frame asks of the device, so that the parts of the output where it comes out as the last frame did
/// need not be drawn again. Bitmaps are compared by identity and version, so pixels changed in place are a change.
class FrameRecorder final : public Backend {
public:
    /// Keeps the last frame for comparison and starts recording the next one.
    void begin();
    /// Where the output of the frame just recorded may differ from that of the one before it: the pixels of the
    /// triangles that moved, came, went or show pixels changed in place. A change that may reach beyond them, as one
    /// in a target or in a clear does, is everything, and so is damage past `mostPixels`, which says so.
    Damage damage(double mostPixels = std::numeric_limits<double>::infinity()) const;
    /// Hands the frame just recorded to a device, in the order it was asked for. For less than everything, only what
    /// lies in the damaged parts of the output is drawn there, and targets, which are as they were, are left alone;
    /// nor is what an opaque rectangle covers of a part drawn there, since it would not show.
    void replay(Backend& device, const Damage& damage = Damage::Everything()) const;
    /// Lets go of the frames kept, and of the bitmaps that they draw. The next frame is compared with none.
    void forget();

    void clear(const std::shared_ptr<Bitmap>& target, Rgba color) override;
    void draw(const Batch& batch) override;

private:
    struct Command {
        bool clears = false;
        std::shared_ptr<Bitmap> target;
        std::shared_ptr<Bitmap> texture;
        unsigned targetVersion = 0;
        unsigned textureVersion = 0;
        Blend blend;
        PixelRect clip;
        Rgba color;
        std::size_t firstVertex = 0, vertexCount = 0;
        std::size_t firstIndex = 0, indexCount = 0;
        /// The pixels that it may touch, within its clip.
        PixelRect bounds;

        /// Alike but perhaps for their triangles and the versions of their textures.
        bool isAkin(const Command& other) const;
    };

    /// A clear, or one triangle of a command. Frames are compared piece by piece, so that a change in how shapes are
    /// gathered into batches does not count as a change of what they draw.
    struct Piece {
        std::uint32_t command;
        std::uint32_t triangle;
    };

    struct Frame {
        std::vector<Command> commands;
        std::vector<Piece> pieces;
        std::vector<Vertex> vertices;
        std::vector<int> indices;

        void clear();
        std::span<const Vertex> verticesOf(const Command& command) const;
        std::span<const int> indicesOf(const Command& command) const;
        std::array<Vertex, 3> triangle(const Piece& piece) const;
    };

    /// Which blocks of a bitmap's texels are wholly opaque, summed from the top left so that any span of them is
    /// told at once.
    struct Opacity {
        unsigned version = 0;
        std::weak_ptr<Bitmap> bitmap;
        int width = 0, height = 0;
        int columns = 0, rows = 0;
        std::vector<std::uint32_t> sums;

        /// Whether the texels in these bounds, and so whatever filtering takes from them, are all opaque.
        bool isOpaque(int left, int top, int right, int bottom) const;
    };

    static std::size_t piecesOf(const Command& command);
    /// The first command that shows in that part of the output: the topmost that hides all of it under an opaque
    /// rectangle, or else the first.
    std::size_t firstShownIn(const PixelRect& rect) const;
    /// Whether a command hides all of that part of the output.
    bool hides(const Command& command, const PixelRect& rect) const;
    const Opacity& opacityOf(const std::shared_ptr<Bitmap>& bitmap) const;
    /// Whether the commands that begin with these pieces draw just the same.
    bool isSameCommand(const Piece& now, const Piece& before) const;
    /// Whether a piece of this frame draws just what one of the last did.
    bool isSame(const Piece& now, const Piece& before) const;
    /// The next places, past those given, where the two frames draw alike again.
    std::pair<std::size_t, std::size_t> resynchronise(std::size_t i, std::size_t j) const;
    void replayCommand(Backend& device, const Command& command) const;
    void replayWithin(Backend& device, const Command& command, const PixelRect& rect) const;

    Frame _current;
    Frame _last;
    /// The indices of the triangles of one command that reach into the part being redrawn.
    mutable std::vector<int> _within;
    /// Of the bitmaps that might hide what lies below them, as they last were.
    mutable std::unordered_map<const Bitmap*, Opacity> _opacity;
};

} // namespace veldrane::gfx
