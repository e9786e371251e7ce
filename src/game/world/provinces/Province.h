#pragma once

#include "framework/data/SyncedData.h"

#include <string>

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

/// Which teleport takes the city to a tile, whether the tile lies in the home province, and why none may.
struct TeleportChoice {
    int choice = 0;
    /// "in" for the home province, "out" for another, "ad" for an advanced teleport that an event allows.
    std::string location = "out";
    /// A text key for the player when the teleport is refused; empty otherwise.
    std::string refusal;
};

/// This build's province settings.
namespace ProvinceVariant {

/// The uid of the item that the kingdom event's teleport uses.
std::string getInvadeTeleportItem();

} // namespace ProvinceVariant

/// One kingdom of the world, keyed by province id.
class Province final : public SyncedRecord<Province> {
public:
    using SyncedRecord::SyncedRecord;

    static constexpr int kStatusOpen = 0;
    static constexpr int kStatusTest = 1;
    static constexpr int kStatusLocked = 2;
    static constexpr int kStatusPrivate = 3;
    static constexpr int kStatusAncient = 4;
    static constexpr int kStatusDecaying = 5;
    static constexpr int kStatusSuperWonder = 6;
    static constexpr int kStatusBattleArena = 7;
    static constexpr int kStatusTreasureKingdom = 8;
    static constexpr int kStatusPending = 9;
    static constexpr int kStatusReady = 10;
    static constexpr int kStatusRegionalSuperWonder = 11;

    static constexpr int kSyncPending = 1;
    static constexpr int kSyncFinished = 2;
    static constexpr int kSyncFailed = 3;

    static constexpr int DEFAULT_SUPERWONDER_TELEPORT_LEVEL = 21;

    static constexpr int kNoTeleportChoice = 0;
    static constexpr int kAdvancedTeleportChoice = 1;
    static constexpr int kLegendaryTeleportChoice = 2;
    static constexpr int kBabyTeleportChoice = 3;
    static constexpr int kInvadeTeleportChoice = 4;
    static constexpr int kEpicTeleportChoice = 5;
    static constexpr int kRandACTeleportChoice = 7;
    static constexpr int kAncientAdvancedTeleportChoice = 8;
    static constexpr int kSpecialTeleportChoice = 10;
    static constexpr int kTileExpansionTeleportChoice = 11;
    static constexpr int kReturnHomeTeleportChoice = 12;

    /// The synced record of that id; for an id that the world map knows as a province but the server has not sent,
    /// the stand-in of that id, which carries the first province's data; otherwise empty.
    static Ref<Province> Get(int provinceId);
    static Ref<Province> Get(std::string_view provinceId);
    /// Get(), kept for the rest of the frame.
    static Ref<Province> getProvinceInfo(int provinceId);
    static Ref<Province> getProvinceInfo(std::string_view provinceId);
    /// Forgets the lookups of this frame.
    static void dropFrameCache();

    /// The province's name without its number; nothing for a province without a record.
    static std::optional<std::string> getProvinceName(int provinceId);
    /// "North #12"; the regional name for a super wonder, empty without a record.
    static std::string GetProvinceNameByInfo(const Province* province);
    /// Every synced record of that isolation group; the empire's own group by default.
    static std::vector<Ref<Province>> GetAllForIsolationGroupId(std::optional<int> isolationGroupId = {});
    static int GetVisibleCount(std::optional<int> isolationGroupId = {});
    /// The record of another isolation group's province, made from the server's data and kept with the others.
    static Ref<Province> CreateProvinceFromData(const Value& data);
    /// Asks the server for the province records; `retries` more tries after a failure.
    static void syncProvinces(const Value& retries = {});
    /// Starts a sync when the last one failed.
    static void verifySync();
    static int syncStatus();
    static BuffExtension getBuffExtension(int provinceId);
    static bool ProtectedProvince(int provinceId);
    /// Whether the wonder on that tile may not be attacked now: a super wonder outside its contest, any other wonder
    /// while its protection lasts.
    static bool isProtectedWonder(const WorldMapTile& tile);

    /// The teleport kind from the province the city stands in to that tile.
    static TeleportChoice GetTeleportChoice(int fromProvinceId, const Fields& destTile,
                                            std::optional<int> homeProvinceId = {});
    static std::string GetInvadeTeleportUID();

    int province_id() const { return integer("province_id"_k); }
    std::string name() const { return text("name"_k); }
    int status() const { return integer("status"_k); }
    std::optional<double> contest_end_time() const { return optionalNumber("contest_end_time"_k); }
    bool isDummyProvince() const { return flag("is_dummy_province"_k); }
    bool isOtherIsoProvince() const { return flag("is_other_iso_province"_k); }
    /// The stand-in of an id without a record, flagged or not.
    bool isStandIn() const { return _standIn; }

    bool isVisible() const;
    /// Test, pending and ready provinces, which no list of provinces shows.
    bool isHidden() const { return status() == kStatusTest || status() == kStatusPending || status() == kStatusReady; }
    bool isOpen() const { return status() == kStatusOpen; }
    bool isAncient() const { return status() == kStatusAncient; }
    bool isSuperWonder() const { return status() == kStatusSuperWonder; }
    bool isRegionalSuperWonder() const { return status() == kStatusRegionalSuperWonder; }
    bool isSuperWonderType() const { return isSuperWonder() || isRegionalSuperWonder(); }
    bool isBattleArena() const { return status() == kStatusBattleArena; }
    bool isTreasureKingdom() const { return status() == kStatusTreasureKingdom; }
    bool isRegularWonder() const { return !isSuperWonderType() && !isBattleArena() && !isTreasureKingdom(); }
    int isolation_id() const { return integer("isolation_id"_k); }

    std::string getRegionalSuperWonderDirection() const;
    std::string getRegionalSuperWonderName() const;
    /// The name that a super wonder of either kind goes by.
    std::string superWonderName() const;
    /// The unprotected ruler category of the province's wonder.
    std::string_view getWonderCategory() const;
    /// From the contention's start, included, to its end, excluded.
    bool hasContentionStarted() const;
    bool isProtected() const { return true; }
    struct Admission {
        bool allowed = false;
        /// What to tell the player when not allowed.
        std::string reason;
    };
    /// Whether the player may enter this battle arena, treasure kingdom or regional super wonder.
    Admission isUserAllowedInBattleArena() const;
    /// While the province's age runs, strictly between its start and its end.
    bool showCountdown() const;
    double getOpenAgeInDays() const;

    bool isAllowedBabyTeleport() const;
    bool isAllowedLegendaryTeleport() const;
    bool isAllowedEpicTeleport() const;
    bool isAllowedInvadeTeleport(int fromProvinceId, int toProvinceId) const;
    bool isAllowedSpecialTeleport() const;
    bool isAllowedReturnHomeTeleport(int fromProvinceId, int toProvinceId) const;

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
    /// The largest visual tile coordinates inside the province.
    int tile_max_x() const { return integer("tile_max_x"_k); }
    int tile_max_y() const { return integer("tile_max_y"_k); }
    /// How far the wonder's area reaches from the wonder, in tiles.
    double getWonderMapArea() const;
    /// The wonder's own name, as the players read it; the word for a wonder where the province names none.
    std::string wonderName() const;

    /// What it gives the cities that stand in it, and the empires whose home it is.
    double getBonus(std::string_view uid) const;
    double getHomeBonus(std::string_view uid) const;

    static void _classupdate();

protected:
    void init() override;

private:
    friend struct ProvinceStandIns;

    bool _update(const Delta& what) override;
    void calculateTileInfo();
    /// Whether the contention window holds now, with the info line when it does not.
    bool isInContention() const;
    /// The epic and special tests, which differ only in the status that they admit.
    bool admitsByContention() const;

    bool _standIn = false;
};

/// The seconds left until that time; negative once it has passed.
double getWonderContestedTime(double contestEndTime);
double getWonderProtectionTime(double protectionEndTime);

} // namespace veldrane
