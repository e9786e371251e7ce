#pragma once

#include "game/city/buffs/PlayerBuff.h"

namespace veldrane {

class CityTruce;

struct SetBonusPreview {
    bool active = false;
    std::string uid;
};

/// The shield that protects the city: a classic one's definition, the fuel shield, or neither.
struct ActiveTruce {
    const Buff* buff = nullptr;
    Ref<CityTruce> fuelShield;

    explicit operator bool() const { return buff || fuelShield; }
};

/// A buff on one city, keyed by city id and buff id. Its end time includes the extension of the city's province.
class CityBuff final : public SyncedRecord<CityBuff, PlayerBuff> {
public:
    static constexpr std::string_view kTypeAltar = "Altar";

    int city_id() const { return keyInteger(0); }
    int buff_id() const override { return _buffId; }
    double start_time() const { return number("start_time"_k); }
    int getMaxUses() const { return integer("max_uses"_k); }
    int getTimesUsed() const { return integer("used"_k); }
    int getRemainingUses() const { return std::max(0, getMaxUses() - getTimesUsed()); }

    /// These two look in the current city.
    static Ref<CityBuff> GetByBuffId(int buffId);
    static Ref<CityBuff> GetActiveBuffByUid(std::string_view uid);
    /// The first active one that is no gift.
    static Ref<CityBuff> GetBuffInType(std::string_view type);
    static double GetDurationByBuffType(std::string_view type);
    static bool IsPermanentBuff(std::string_view type);
    /// The active ones; nothing when the stack has no row at all.
    static std::optional<std::vector<Ref<CityBuff>>> GetBuffsByStack(std::string_view stack);
    /// Those that have run out are among them until the server says so.
    static std::vector<Ref<CityBuff>> GetGiftBuffs();
    static SetBonusPreview HasSetBonusPreviewBuff();
    /// For when that province's buff extension has changed.
    static void updateAllExpirations(int provinceId);

    // Peace shields. A truce type is the kind of shield that a world tile shows.

    static constexpr int kShieldNone = 0;
    static constexpr int kShieldNormal = 1;
    static constexpr int kShieldGold = 2;
    static constexpr std::array<std::string_view, 3> kTruceWorldArt = {"", "SHIELD_", "GOLD_SHIELD_"};
    static constexpr std::array<std::string_view, 2> kTruceTypes = {"buff_truce", "buff_memorial_truce"};
    /// Stands in for the end of another player's shield, which the client is not told.
    static constexpr double truce_end_remote_ts = 2'000'000'000;

    static bool isRegularTruce(int truceType) { return truceType == kShieldNormal || isMemorialTruce(truceType); }
    static bool isMemorialTruce(int truceType) { return truceType == kShieldGold; }
    static std::string_view getArtPrefixForTruce(std::optional<int> truceType);
    static double getRemoteTruceTime() { return truce_end_remote_ts; }
    static ActiveTruce GetActiveTruce();
    /// Calls back with the text keys of the reasons against a shield; with none, it may be used. When the server
    /// cannot be asked, `onError` runs instead, and the player has been told.
    static void meetTruceRequirements(std::function<void(const std::vector<std::string>& reasons)> callback,
                                      std::function<void()> onError);

private:
    bool _update(const Delta& what) override;
    void _updateEndTime();

    const int _buffId = keyInteger(1);
    /// As the server sent it, before the extension.
    std::optional<double> _originalEndTime;
};

} // namespace veldrane
