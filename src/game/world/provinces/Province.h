#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

class WorldMapTile;

/// A span in which a province lengthens the buffs of its cities, and by how much. All 0 when there is none.
struct BuffExtension {
    double start_time = 0;
    double end_time = 0;
    double duration = 0;

    /// The part of it that the server has not yet added to that record.
    double owedTo(const Fields& record) const;
};

/// One kingdom of the world, keyed by province id.
class Province final : public SyncedRecord<Province> {
public:
    static constexpr int kStatusSuperWonder = 6;
    static constexpr int kStatusBattleArena = 7;
    static constexpr int kStatusTreasureKingdom = 8;
    static constexpr int kStatusRegionalSuperWonder = 11;

    static Ref<Province> getProvinceInfo(int provinceId) { return Get(provinceId); }
    /// The province's name without its number; nothing for a province without a record.
    static std::optional<std::string> getProvinceName(int provinceId);
    static BuffExtension getBuffExtension(int provinceId);
    /// Whether the wonder on that tile may not be attacked now: a super wonder outside its contest, any other wonder
    /// while its protection lasts.
    static bool isProtectedWonder(const WorldMapTile& tile);

    int province_id() const { return _id; }
    std::string name() const { return text("name"_k); }
    int status() const { return integer("status"_k); }
    std::optional<double> contest_end_time() const { return optionalNumber("contest_end_time"_k); }
    bool isSuperWonder() const { return status() == kStatusSuperWonder; }
    bool isRegionalSuperWonder() const { return status() == kStatusRegionalSuperWonder; }
    bool isSuperWonderType() const { return isSuperWonder() || isRegionalSuperWonder(); }
    bool isBattleArena() const { return status() == kStatusBattleArena; }
    bool isTreasureKingdom() const { return status() == kStatusTreasureKingdom; }
    bool isRegularWonder() const { return !isSuperWonderType() && !isBattleArena() && !isTreasureKingdom(); }
    /// Test, pending and ready provinces, which no list of provinces shows.
    bool isHidden() const { return status() == 1 || status() == 9 || status() == 10; }
    int isolation_id() const { return integer("isolation_id"_k); }
    /// From the contest's start, included, to its end, excluded.
    bool hasContentionStarted() const;
    struct Admission {
        bool allowed = false;
        /// What to tell the player when not allowed.
        std::string reason;
    };
    /// Whether the player may enter this battle arena, treasure kingdom or regional super wonder.
    Admission isUserAllowedInBattleArena() const;

    /// What the world map reads. Truce times are server times; 0 when there is none.
    double truce_ts() const { return number("truce_ts"_k); }
    std::optional<double> adaptive_truce_start_ts() const { return optionalNumber("adaptive_truce_start_ts"_k); }
    std::optional<double> adaptive_truce_ts() const { return optionalNumber("adaptive_truce_ts"_k); }
    int wonder_chunk_id() const;
    int wonder_tile_id() const;
    /// The name of the province's sheet of placement constants.
    std::string map_placement() const { return text("map_placement"_k); }
    /// The province's size in chunks.
    int chunk_width() const;
    int chunk_height() const;
    /// How far the wonder's area reaches from the wonder, in tiles.
    double getWonderMapArea() const;

    /// What it gives the cities that stand in it, and the empires whose home it is.
    double getBonus(std::string_view uid) const;
    double getHomeBonus(std::string_view uid) const;

private:
    bool _update(const Delta& what) override;

    const int _id = keyInteger(0);
};

/// The seconds left until that time; negative once it has passed.
double getWonderContestedTime(double contestEndTime);
double getWonderProtectionTime(double protectionEndTime);

} // namespace veldrane
