#pragma once

#include "base/Ref.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

/// What the open full map shows of each room, so that a change of the floor redraws only the rooms that it changed,
/// and each texture is looked up once however many rooms show it.
class FullMapRooms {
public:
    struct Drawn {
        /// The sides that the room opens to, as the map's images name them: "0101".
        std::string sides;
        /// The hero's mark, or the room's entity image, or nothing.
        std::string_view mark;
        Ref<scenegraph::SpriteNode> room;
        Ref<scenegraph::SpriteNode> markNode;

        void remove() {
            for (const Ref<scenegraph::SpriteNode>& node : {room, markNode})
                if (node)
                    node->removeFromParent();
            *this = {};
        }
    };

    const Ref<gfx::Texture>& texture(const std::string& name) {
        auto found = _textures.find(name);
        if (found == _textures.end())
            found = _textures.emplace(name, gfx::TextureCache::GetInstance().get(name)).first;
        return found->second;
    }

    /// Makes room for a floor of that size, taking away what was drawn of a floor of another size.
    void resize(int width, int height) {
        if (width == _width && height == _height)
            return;
        for (Drawn& room : _rooms)
            room.remove();
        _width = width;
        _height = height;
        _rooms.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), {});
    }

    /// Row by row, as the floor numbers its rooms, so that a redraw walks both in order.
    Drawn& at(int x, int y) { return _rooms[static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + x]; }

private:
    int _width = 0;
    int _height = 0;
    std::vector<Drawn> _rooms;
    std::map<std::string, Ref<gfx::Texture>, std::less<>> _textures;
};

} // namespace veldrane
