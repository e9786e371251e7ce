#pragma once

#include "platform/gfx/device/Backend.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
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
    /// in a target or in a clear does, is everything, and so is damage past `mostPixels`, which says so; over a kept
    /// backdrop, only damage over nearly all of the output is.
    Damage damage(double mostPixels = std::numeric_limits<double>::infinity());
    /// Hands the frame just recorded to a device, in the order it was asked for. For less than everything, only what
    /// lies in the damaged parts of the output is drawn there, and targets, which are as they were, are left alone;
    /// nor is what an opaque rectangle covers of a part drawn there, since it would not show. Where a backdrop is
    /// kept, what the first commands of the frame draw in a part is copied from it instead.
    void replay(Backend& device, const Damage& damage = Damage::Everything());
    /// Keeps a backdrop for an output of that size from now on, or none for 0 by 0: what the commands at the start of
    /// the frame draw, up to one of those that change, such as a city's ground and buildings under a hammer that
    /// swings over them, so that a part damaged above them is drawn from one copy of them. A backdrop is drawn only
    /// when the frames of the last half second show that it would save more than it costs, and it is mended where
    /// what it holds has changed.
    void keepBackdrop(int width, int height);
    /// Lets go of the frames kept, and of the bitmaps that they draw. The next frame is compared with none.
    void forget();

    void clear(const std::shared_ptr<Bitmap>& target, Rgba color) override;
    void draw(const Batch& batch) override;

private:
    /// What a clear of part of the output does.
    static constexpr Blend kCopy{BlendFactor::One, BlendFactor::Zero};
    /// Past this share of the output out of date, the backdrop is not mended but let go.
    static constexpr double kMostStaleBackdrop = 0.25;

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
        std::size_t firstPiece = 0;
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

        /// Of the blocks that hold a texel with any colour or alpha, summed likewise.
        std::vector<std::uint32_t> marked;

        /// Of the blocks that these bounds of texels reach into: how many of them one of the sums counts, and all.
        std::pair<std::uint32_t, std::uint32_t> countIn(const std::vector<std::uint32_t>& summed, int left, int top,
                                                        int right, int bottom) const;
        /// Whether the texels in these bounds, and so whatever filtering takes from them, are all opaque.
        bool isOpaque(int left, int top, int right, int bottom) const;
        /// Whether the texels in these bounds are all clear, of no colour and no alpha, so that drawing them with a
        /// blend that keeps what lies below a clear source changes nothing.
        bool isBlank(int left, int top, int right, int bottom) const;
    };

    static std::size_t piecesOf(const Command& command);
    /// The first command before `end` that shows in that part of the output: the topmost that hides all of it under
    /// an opaque rectangle, or else the first.
    std::size_t firstShownIn(const PixelRect& rect, std::size_t end = std::numeric_limits<std::size_t>::max()) const;
    /// Where on the texture of a command a triangle of it shows each point of the output, when a clear texel of that
    /// texture leaves what lies below as it was.
    struct TexelMap {
        struct Plane {
            double x, y, at;
            double operator()(double px, double py) const { return x * px + y * py + at; }
        };
        Plane u, v;
        const Opacity* opacity;

        /// Whether the triangle shows only clear texels in that part of the output.
        bool isBlankIn(int left, int top, int right, int bottom) const;
    };
    std::optional<TexelMap> texelMapOf(const Command& command, const std::array<Vertex, 3>& corners) const;
    /// The parts of `bounds` where a triangle of a command may change the output: all of it, or, for a large one of a
    /// texture drawn with a blend that keeps what lies below a clear texel, all but where the texels that it shows are
    /// clear, as about a building's picture or in the corners of a puff of smoke.
    void partsShown(const Command& command, const std::array<Vertex, 3>& corners, const PixelRect& bounds,
                    std::vector<PixelRect>& parts) const;
    /// Whether a command hides all of that part of the output.
    bool hides(const Command& command, const PixelRect& rect) const;
    const Opacity& opacityOf(const std::shared_ptr<Bitmap>& bitmap) const;
    /// Whether the commands that begin with these pieces draw just the same.
    bool isSameCommand(const Piece& now, const Piece& before) const;
    /// Whether a piece of this frame draws just what one of the last did.
    bool isSame(const Piece& now, const Piece& before) const;
    /// The next places, past those given, where the two frames draw alike again.
    std::pair<std::size_t, std::size_t> resynchronise(std::size_t i, std::size_t j) const;
    /// Into the output, or into `target` in its place.
    void replayCommand(Backend& device, const Command& command, const std::shared_ptr<Bitmap>& target = {}) const;
    void replayWithin(Backend& device, const Command& command, const PixelRect& rect,
                      const std::shared_ptr<Bitmap>& target = {}) const;

    /// A piece that differs between the two frames: where it may draw, and the place in this frame's pieces at which
    /// the comparison found it.
    struct Change {
        std::size_t at;
        PixelRect bounds;
        /// Of the last frame, and held by the backdrop.
        bool wasHeld = false;
    };

    /// What the first commands of a frame draw into the output, kept between frames.
    struct Backdrop {
        /// Of the output's size, in the order of its pixels.
        std::shared_ptr<Bitmap> bitmap;
        bool isValid = false;
        /// How many of the frame's pieces it holds, all of whole commands; in the frame just compared once that has
        /// been found, else in the one before.
        std::size_t pieces = 0;
        /// Of the frame just compared: where it no longer shows what its pieces draw now.
        std::vector<PixelRect> stale;
    };

    /// A command of the frame that a backdrop might end at, known by the texture of the command just below it and how
    /// many commands with that texture come before that one, since its place moves as commands before it come and go.
    struct Boundary {
        const Bitmap* texture = nullptr;
        std::size_t occurrence = 0;
        /// What the frames weighed since it was met would have cost to draw with a backdrop that ends there.
        double pixels = 0;
        int frames = 0;
    };

    /// The command at which a piece begins, or none when a command goes on past it.
    std::optional<std::size_t> commandAt(std::size_t piece) const;
    /// The pixels that the commands from `first` up to `end` may touch in that part of the output.
    double pixelsIn(std::size_t first, std::size_t end, const PixelRect& rect) const;
    /// Where a backdrop that ends at that piece would not show what the frame draws before it, had it held the last
    /// frame's pieces up to there; with `held`, also where it shows pieces of the last frame that it held.
    std::vector<PixelRect> staleBelow(std::size_t end, bool held) const;
    /// What mending a backdrop that ends at that command costs in those parts.
    double mendingCost(const std::vector<PixelRect>& stale, std::size_t end) const;
    /// The same from a ground that ends at that command, or through the layers for none.
    double mendingCost(const std::vector<PixelRect>& stale, std::size_t end, std::optional<std::size_t> ground) const;
    /// The command of the lowest piece that changed in the frames weighed.
    std::optional<std::size_t> lowestChanged() const;
    /// Where the pieces of that command begin, or the end of them all past the last command.
    std::size_t firstPieceOf(std::size_t command) const;
    /// The command that a boundary stands for in this frame, if it has one.
    std::optional<std::size_t> find(const Boundary& boundary) const;
    Boundary boundaryAt(std::size_t command) const;
    /// Draws the commands from `from` up to `end` into the whole of a backdrop, which holds those before `from`.
    void drawBackdrop(Backend& device, Backdrop& backdrop, std::size_t from, std::size_t end);
    /// Copies a backdrop's pixels in that part onto the output, or onto `target`.
    void copyBackdrop(Backend& device, const Backdrop& backdrop, const PixelRect& rect,
                      const std::shared_ptr<Bitmap>& target = {}) const;
    /// The command at which the ground ends, when it holds what this frame draws up to there and lies below `end`.
    std::optional<std::size_t> groundEnd(std::size_t end) const;
    /// Adds what this frame, drawn in those parts, would have cost with a backdrop at each boundary that has lately
    /// changed; each half second, draws the backdrop again at the one that would have cost the least, or lets it go.
    void weighBackdrop(Backend& device, const std::vector<PixelRect>& rects, std::optional<std::size_t> backdropEnd);

    Frame _current;
    Frame _last;
    /// The indices of the triangles of one command that reach into the part being redrawn.
    mutable std::vector<int> _within;
    /// Where the triangle being compared may change the output.
    std::vector<PixelRect> _parts;
    /// Of the bitmaps that might hide what lies below them, as they last were.
    mutable std::unordered_map<const Bitmap*, Opacity> _opacity;
    /// Of the frame just compared, unless the damage reached too far for them to tell it.
    std::vector<Change> _changes;
    bool _changesKnown = false;
    Backdrop _backdrop;
    /// Below the backdrop: what the commands draw up to the lowest that changed lately, such as the ground and roads
    /// under the figures that walk among the buildings, from which the backdrop is mended and drawn anew.
    Backdrop _ground;
    /// Of the pieces that changed in the frames weighed, the first.
    std::size_t _lowestChange = std::numeric_limits<std::size_t>::max();
    /// Weighed over the frames since the backdrop was last decided on.
    std::vector<Boundary> _boundaries;
    /// With `_withGround`, as the backdrop kept would have cost with a ground under the lowest change.
    double _withoutBackdrop = 0, _withBackdrop = 0, _withGround = 0;
    int _framesWeighed = 0;
};

} // namespace veldrane::gfx
