/*
 * Finds textures by name, loads them from content files when needed, and decides how long they
 * stay in memory. The name table holds weak links, while the texture groups hold the strong ones.
 * Every successful get or replacement goes through keep, which files the texture in the current
 * group. While only the lowest group exists, keep also notes the frame and now and then sweeps out
 * stale entries. A separate pass drops SVG drawings that are no longer used but keeps their
 * textures.
 */
#include "platform/gfx/TextureCache.h"

#include "base/Log.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/storage/FileManager.h"

namespace veldrane::gfx {
namespace {

/// How many frames a texture that only the lowest group holds is kept after it was last asked for.
constexpr std::uint64_t kFramesKeptUnasked = 300;
// Both release passes use this spacing, each with its own next frame.
constexpr std::uint64_t kFramesBetweenReleases = 30;
/// Less than this, let go of at once, stays with the allocator for the next drawings.
constexpr std::uint64_t kBytesWorthGivingBack = 1 << 20;

std::optional<std::string> findTextureFile(std::string_view name) {
    // A dot counts as an ending only after the last slash: "icons.v2/star" keeps its whole name as
    // the stem.
    const std::size_t dot = name.find_last_of("./");
    const std::string stem(dot != name.npos && name[dot] == '.' ? name.substr(0, dot) : name);
    // The exact name wins, then SVG, then PNG. "art/star.png" falls back to "art/star.svg".
    for (const std::string& candidate : {std::string(name), stem + ".svg", stem + ".png"}) {
        if (std::optional<std::string> path = platform::FileManager::GetInstance().findContent(candidate))
            return path;
    }
    return std::nullopt;
}

/// Goes by what the file holds, since art of either kind may carry any ending.
Ref<Texture> decode(std::string data, const std::string& name) {
    // Whatever lacks the PNG signature is tried as SVG, and comes back empty if it cannot be
    // measured.
    if (!data.starts_with("\x89PNG"))
        return Texture::FromSvg(std::move(data), name);
    std::optional<Image> image = Image::FromPng(data);
    return image ? Texture::FromImage(std::move(*image), name) : Ref<Texture>();
}

} // namespace

Ref<Texture> TextureCache::get(std::string_view name) {
    if (name.empty())
        return {};
    // A placeholder counts as a miss, so each request for it looks for the file again. With
    // placeholders disabled, a failed search gives nothing even if an older placeholder is still
    // alive.
    Ref<Texture> texture = find(name);
    if (!texture || !texture->isValid()) {
        // Art that was missing may have been downloaded since.
        if (Ref<Texture> loaded = load(std::string(name)))
            texture = std::move(loaded);
        else if (!_placeholdersEnabled)
            return {};
        else if (!texture)
            texture = Texture::Placeholder(std::string(name));
    }
    // Hits pass through here too, which renews their age and adds them to the current group.
    keep(texture);
    return texture;
}

Ref<Texture> TextureCache::find(std::string_view name) const {
    const auto entry = _loaded.find(name);
    return entry == _loaded.end() ? Ref<Texture>() : entry->second.lock();
}

bool TextureCache::exists(std::string_view name) const {
    const Ref<Texture> texture = find(name);
    return (texture && texture->isValid()) || findTextureFile(name);
}

Ref<Texture> TextureCache::replacePixels(std::string_view name, Image image, TextureFilter filter) {
    Ref<Texture> texture = find(name);
    if (!texture)
        texture = make<Texture>(std::string(name), SizeF());
    // An existing texture is changed in place, so its holders need not fetch it again.
    texture->replacePixels(std::move(image), filter);
    keep(texture);
    return texture;
}

void TextureCache::pushGroup(Ref<TextureGroup> group) {
    _groups.push_back(std::move(group));
}

void TextureCache::popGroup() {
    // The lowest group must remain, because releaseUnused reads the front one unconditionally.
    if (_groups.size() > 1)
        _groups.pop_back();
    else
        log::error("A texture group was popped that had not been pushed");
}

Ref<Texture> TextureCache::load(const std::string& name) {
    const std::optional<std::string> path = findTextureFile(name);
    if (!path) {
        // The insertion succeeds only once per name, so repeated requests for missing art log a
        // single line.
        if (_reported.insert(name).second)
            log::info("There is no image %s", name);
        return {};
    }
    Ref<Texture> texture = decode(platform::files::read(*path).value_or(""), name);
    if (!texture && _reported.insert(*path).second)
        log::error("The image %s is neither PNG nor SVG of a usable size", *path);
    return texture;
}

void TextureCache::keep(const Ref<Texture>& texture) {
    _loaded.insert_or_assign(texture->getName(), texture);
    getCurrentGroup()->_textures.insert_or_assign(texture->getName(), texture);
    // With another group pushed, no ages are noted and no sweep starts.
    if (_groups.size() > 1)
        return;
    const std::uint64_t frame = platform::Clock::GetInstance().getFrameNumber();
    _lastAsked.insert_or_assign(texture->getName(), frame);
    // The age was noted just above, so the sweep cannot find this texture stale.
    if (frame >= _nextRelease)
        releaseUnused(frame);
}

void TextureCache::releaseUnused(std::uint64_t frame) {
    _nextRelease = frame + kFramesBetweenReleases;
    std::map<std::string, Ref<Texture>, std::less<>>& kept = _groups.front()->_textures;
    std::erase_if(kept, [&](const auto& entry) {
        // Asked for on frame 100, a texture is stale from frame 401. Stale ones still stay while
        // their use count is above 1.
        const auto asked = _lastAsked.find(entry.first);
        const bool stale = asked == _lastAsked.end() || asked->second + kFramesKeptUnasked < frame;
        return stale && entry.second->useCount() == 1;
    });
    // These two follow the release above, since the ages are matched against what is left and the
    // weak links expire only once their textures are gone.
    std::erase_if(_lastAsked, [&](const auto& entry) { return !kept.contains(entry.first); });
    std::erase_if(_loaded, [](const auto& entry) { return entry.second.expired(); });
}

void TextureCache::releaseUndrawn() {
    const std::uint64_t frame = platform::Clock::GetInstance().getFrameNumber();
    if (frame < _nextUndrawnRelease)
        return;
    _nextUndrawnRelease = frame + kFramesBetweenReleases;
    // One 512 x 512 drawing takes 1048576 bytes, just enough to reach the threshold below.
    std::uint64_t released = 0;
    for (const auto& [name, texture] : _loaded) {
        // The strong reference keeps the texture alive between the two measurements.
        if (const Ref<Texture> held = texture.lock()) {
            const std::uint64_t before = held->getBytesInUse();
            held->releaseUndrawn();
            // Releasing only removes drawings, so the unsigned difference cannot wrap.
            released += before - held->getBytesInUse();
        }
    }
    // The pixels of a scene that was left go back to the system, not only to the allocator.
    if (released >= kBytesWorthGivingBack)
        platform::Application::GetInstance().giveBackFreedMemory();
}

std::uint64_t TextureCache::getBytesInUse() const {
    std::uint64_t bytes = 0;
    // Covers textures in any group or held elsewhere, as long as their name still leads to them;
    // expired links add nothing.
    for (const auto& [name, texture] : _loaded)
        if (const Ref<Texture> held = texture.lock())
            bytes += held->getBytesInUse();
    return bytes;
}

} // namespace veldrane::gfx
