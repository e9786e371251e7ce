#pragma once

#include "base/Runtime.h"

#include "platform/gfx/Texture.h"
#include <cstdint>

#include <set>

namespace veldrane::gfx {

/// Keeps the textures that were asked for while it was current, until it is cleared or destroyed.
class TextureGroup final : public Object {
public:
    explicit TextureGroup(std::string name = {}) : _name(std::move(name)) {}

    const std::string& getName() const { return _name; }
    std::size_t size() const { return _textures.size(); }
    void clear() { _textures.clear(); }

private:
    friend class TextureCache;

    std::string _name;
    std::map<std::string, Ref<Texture>, std::less<>> _textures;
};

/// Textures by name. A texture stays loaded while a group or anyone else holds it.
class TextureCache final : public Singleton<TextureCache> {
public:
    /// Loads the content file of that name, or else an SVG or PNG file with the same stem. A missing or malformed file
    /// is logged once and gives a placeholder. Empty for an empty name.
    Ref<Texture> get(std::string_view name);
    /// The texture if it is loaded.
    Ref<Texture> find(std::string_view name) const;
    /// The bytes of the pixels of every texture that is loaded.
    std::uint64_t getBytesInUse() const;
    /// Whether `get` would find a file, or pixels that were given by code.
    bool exists(std::string_view name) const;
    /// Gives the named texture new pixels, making it if need be.
    Ref<Texture> replacePixels(std::string_view name, Image image, TextureFilter filter = TextureFilter::Linear);

    /// With placeholders off, `get` gives an empty `Ref` for missing art.
    void setPlaceholdersEnabled(bool enabled) { _placeholdersEnabled = enabled; }

    /// Makes a group current until the matching pop. Below all others lies a group that lasts for the run; of what it
    /// keeps, a texture that no one else holds is let go once it has not been asked for in a while, so that the art of
    /// screens that have closed does not pile up, while art asked for on every frame stays loaded.
    void pushGroup(Ref<TextureGroup> group);
    void popGroup();
    /// Once in a while, has every loaded texture let go of the pixels that it has not drawn lately, so that what only a
    /// scene that is not shown holds costs its file and not its pixels. Called after each frame is painted.
    void releaseUndrawn();
    const Ref<TextureGroup>& getCurrentGroup() const { return _groups.back(); }

private:
    Ref<Texture> load(const std::string& name);
    void keep(const Ref<Texture>& texture);
    /// Lets go of what only the lowest group holds and no one has asked for lately.
    void releaseUnused(std::uint64_t frame);

    std::map<std::string, Weak<Texture>, std::less<>> _loaded;
    std::set<std::string> _reported;
    std::vector<Ref<TextureGroup>> _groups{make<TextureGroup>("default")};
    /// The frame on which each texture of the lowest group was last asked for.
    std::map<std::string, std::uint64_t, std::less<>> _lastAsked;
    std::uint64_t _nextRelease = 0;
    std::uint64_t _nextUndrawnRelease = 0;
    bool _placeholdersEnabled = true;
};

} // namespace veldrane::gfx
