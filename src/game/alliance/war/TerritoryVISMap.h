#pragma once

#include "base/Runtime.h"
#include "base/math/Vector.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace veldrane {

namespace gfx {
class TextureGroup;
class Texture;
} // namespace gfx

/// The territory overlay as textures: a colour and an id texel for each tile of the shown province and a zone texel
/// for each chunk, with the shader values that place them over the world. No shader runs in this engine, so the
/// territory overlay layer tints the world's tiles from the colour texels.
class TerritoryVISMap final : public Singleton<TerritoryVISMap> {
public:
    using Texel = std::array<std::uint8_t, 4>;
    using AllianceId = std::uint64_t;

    static constexpr int kDefaultChunks = 32;

    TerritoryVISMap();
    ~TerritoryVISMap();

    static const Ref<gfx::TextureGroup>& GetSharedWorldTextureGroup();
    static void SetSharedWorldTextureGroup(Ref<gfx::TextureGroup> group);
    static std::string TextureName(std::string_view stem);

    static Texel idToColor(int number, std::optional<int> displayStyle);
    static Texel colorForFriendAlliance(AllianceId id);
    static Texel colorForEnemyAlliance(AllianceId id);
    static Texel colorForId(int number);

    /// The texel of a tile, counted from 0 row by row; absent outside the textures.
    std::optional<std::size_t> texelIndex(int x, int y) const;
    void setTextureEntry(std::string_view key, AllianceId allianceId, std::optional<int> displayStyle);
    void setTextureEntry(int x, int y, AllianceId allianceId, std::optional<int> displayStyle);
    /// Writes each entry of a border cache.
    template <class Entries> void setTextureEntries(const Entries& entries) {
        for (const auto& [key, entry] : entries)
            writeEntry(key, entry.group_id, entry.display_style);
    }
    void setProvinceSize(int chunkWidth, int chunkHeight);
    void setWorldOffset(std::optional<Vector2f> offset);
    /// False while the textures are still loading.
    bool initializeMap(int provinceId, std::optional<Vector2f> backgroundPosition);
    void setupZoneData();
    void updateTexture();
    void setVisible(bool visible);

    bool isInitialized() const { return _isInitialized; }
    bool isEnabled() const { return _isEnabled; }
    bool needsUpdate() const { return _needsUpdate; }
    int provinceId() const { return _provinceId; }
    int allianceWidth() const { return _allianceWidth; }
    int allianceHeight() const { return _allianceHeight; }
    const std::vector<Texel>& colorTexels() const { return _colors; }
    const std::vector<Texel>& idTexels() const { return _ids; }
    /// How many times the textures were uploaded; the overlay layer tints anew after each.
    int uploads() const { return _uploads; }

private:
    void writeEntry(std::uint64_t packedKey, AllianceId allianceId, std::optional<int> displayStyle);

    int _chunkWidth = kDefaultChunks;
    int _chunkHeight = kDefaultChunks;
    int _allianceWidth = 0;
    int _allianceHeight = 0;
    int _zoneWidth = 0;
    int _zoneHeight = 0;
    std::vector<Texel> _colors;
    std::vector<Texel> _ids;
    std::vector<Texel> _zones;
    std::unordered_map<AllianceId, int> alliance_id_to_vis_id;
    int next_alliance_vis_id = 1;
    bool _isInitialized = false;
    bool _isEnabled = true;
    bool _needsUpdate = false;
    bool zoneTextureValid = false;
    int _provinceId = 0;
    int _uploads = 0;
    std::vector<Ref<gfx::Texture>> _loading;
    std::set<std::string> _requested;
};

} // namespace veldrane
