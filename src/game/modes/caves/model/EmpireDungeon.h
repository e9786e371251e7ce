#pragma once

#include "framework/data/SyncedData.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
}

class IDisplayable;
class PrizeCave;

inline constexpr std::string_view kGettingCavesChangedNotification = "empiredungeon.getting_caves_changed";
inline constexpr std::string_view kEnteringCaveChangedNotification = "empiredungeon.entering_cave_changed";

/// The player's prize cave: the server's record and the hits that the device has counted but not yet reported. Hits
/// are settled here at once and sent to the server in batches, as totals, so that a repeated report says the same.
class EmpireDungeon final : public SyncedRecord<EmpireDungeon> {
public:
    static constexpr int kDefaultPrizeCaveType = 0;
    static constexpr int kEventPrizeCaveType = 1;
    static constexpr int kProvincePrizeCaveType = 2;
    /// The kind of event behind a cave.
    static constexpr int kRegularEvent = 1;
    static constexpr int kExpertEvent = 2;
    /// Consecutive, so that a switch cycles through them.
    static constexpr int kBasic = 0;
    static constexpr int kHighRoller = 1;
    static constexpr int kUltimateAttack = 2;

    static constexpr std::string_view kChangedNotification = "empiredungeon.changed";
    static constexpr std::string_view kCurrencyChangedNotification = "empiredungeon.currency_changed";

    /// The payload and true, or the error's payload (which may be absent) and false.
    using Callback = std::function<void(const Value& payload, bool success)>;

    /// An entry under way: none, the cave being entered, or a free attack that lets the server choose.
    struct Entering {
        bool active = false;
        std::optional<int> caveId;
        bool operator==(const Entering&) const = default;
    };

    double dark_energy_count() const { return number("dark_energy_count"_k); }
    bool hasHighRoller() const { return number("has_high_roller_mode"_k) > 0; }
    bool hasUltimateAttack() const { return number("has_ultimate_attack_mode"_k) > 0; }
    std::optional<double> free_attack_time() const { return optionalNumber("free_attack_time"_k); }

    // What the cache holds.
    int getHitCount() const;
    int getMonsterCount() const;
    std::vector<Value> getChestWallPickedIndexes() const;
    std::string getFormattedChestWallPickedIndexes() const;
    int getDungeonMode();
    std::string getDungeonModePrefix();
    bool inBasicMode() { return getDungeonMode() == kBasic; }
    bool inHighRollerMode() { return getDungeonMode() == kHighRoller; }
    bool inUltimateAttackMode() { return getDungeonMode() == kUltimateAttack; }

    bool hasFreeAttack() const;
    /// 0 when unknown, which means that hits cost nothing.
    double getHitCost() const { return cost.value_or(0); }
    bool canHit() const;
    /// Infinite when hits cost nothing.
    double getAvailableHits() const;
    const IDisplayable* getEnergyCurrency() const;
    double getDungeonEnergy() const;
    bool canFlush() const;
    bool shouldFlush() const { return !in_sync || hasFreeAttack() || event_threshold_passed; }
    Entering isEnteringCave() const { return entering_cave; }

    void incrementCachedHit();
    void cancelCachedHit();
    void addChestWallPickedIndex(const Value& index);
    void updateCachedEnergy(double amount);
    void registerCurrencyUpdate();
    /// True when it changed. Does not write the file.
    bool setDungeonMode(int mode);
    void updateFields();
    void updateHitEventPoints();
    void updateCache(const Value& payload);
    void clearCache();

    void flushCave(Callback callback = {});
    /// A request of the prize cave that waits for a flush of the unreported hits first. With a document, it is that
    /// document's request, and nothing is sent, nor called back, once the document has closed.
    void requestWithFlush(std::string action, const Ref<rml::Document>& document, Callback callback, Value params = {});
    void getCaves();
    /// Without a cave, the deployment's single cave.
    void enterCave(std::optional<int> caveId);
    void freeAttackEnterCave();
    void enterCaveCallback(const Value& payload, bool success);
    void switchMode(const Ref<rml::Document>& document, Callback callback);
    /// The cave comes from the parameters with which the document was opened.
    void openChest(const Ref<rml::Document>& document, Callback callback);
    void collectChestWall(const Ref<rml::Document>& document, Callback callback);
    void loadStoreForMoreEnergy() const;

    /// The theme popup of an event is shown once a session.
    static bool WasPopupDisplayedFor(int eventKind, int eventId);
    static void SetPopupDisplayedFor(int eventKind, int eventId);
    /// May be negative.
    static double getEventRemainingTime(int eventId, int eventKind);

    // The client's own fields.
    bool in_sync = false;
    bool getting_caves = false;
    bool queueing_get_caves = false;
    Entering entering_cave;
    /// The answer of the last `get_caves`.
    Value caves = Value::list();
    bool showConversionPopup = true;
    std::map<std::string, std::vector<Connection>> currency_listeners;
    /// The hits that the server has counted.
    std::optional<int> hits;
    bool event_threshold_passed = false;
    const PrizeCave* current_cave = nullptr;
    std::optional<double> cost;

private:
    void init() override;
    bool _update(const Delta& what) override;
    void _delete() override;

    void claimCache();
    void startEnterCave(std::optional<int> caveId, const std::string& action, const Value& params);
    void finishEnterCave();
    void startGetCaves();
    void queueGetCaves() { queueing_get_caves = true; }
    void finishGetCaves(const Value& payload, bool success);
    int incrementMode();
    void _updatePrizeCave();
    void _updateHitCost();
    static std::string _getCachedEnergyKey(const IDisplayable* currency);
    void sendRequest(const std::string& action, const Ref<rml::Document>& document, Callback callback,
                     const Value& params);

    Connection _eventsObserver;
};

} // namespace veldrane
