#pragma once

#include "framework/data/SyncedData.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

/// What the watchtower has seen of one march coming at one of the player's cities: keyed by the city's id and the
/// march's four-part key. The server sends march times only from the tower level that reveals them.
class WatchtowerAlert final : public SyncedRecord<WatchtowerAlert> {
public:
    int city_id() const { return keyInteger(0); }
    /// The key of the march on the map.
    std::string marchKey() const;
    double timestamp() const { return number("timestamp"_k); }
    std::optional<std::string> timestamp_str() const { return nonEmptyText("timestamp_str"_k); }
    std::optional<double> start_time() const { return optionalNumber("start_time"_k); }
    std::optional<double> dest_time() const { return optionalNumber("dest_time"_k); }
    std::string march_type() const { return text("march_type"_k); }

    /// One record for each of the player's tiles that the march threatens; each has the target fields of an alert.
    std::vector<Fields> getAllOwnedTileMetadata() const;
    /// A text for the player: the target's name, its place, or that the tower cannot tell.
    std::string getTargetName(const Fields& target) const;
    std::string _getWatchtowerAlertImage(const Fields& target) const;
};

/// Warnings of incoming marches: the alerts of the tower and the display that shows them.
namespace Watchtower {

/// What a target's `target_type` says.
inline constexpr int TARGET_UNKNOWN = 0;
inline constexpr int TARGET_CITY = 1;
inline constexpr int TARGET_TILE = 2;

/// The kinds of incoming march that the watchtower warns of.
inline constexpr int ATTACK_MARCH = 1;
inline constexpr int SCOUT_MARCH = 2;

/// Benefits of the tower, by the level at which they come.
inline constexpr int MARCH_SPEED = 7;

inline constexpr std::string_view kAlertDocument = "watchtower_alert.rml";

/// City id, then march key, to the alert.
std::map<int, std::map<std::string, Ref<WatchtowerAlert>>> alerts();
/// The alert of that city under that march key; empty when there is none.
Ref<WatchtowerAlert> AlertOf(int cityId, const std::string& marchKey);
/// The keys of the city's alerts, the march that arrives first first.
std::vector<std::string> AlertKeysForCity(int cityId);
/// The most pressing march against that city; empty when there is none.
Ref<SyncedData> PriorityMarchForCity(int cityId);
/// Whether the current city's tower has reached the level of that benefit.
bool IsUnlockedBy(int benefit);

/// The warning display of incoming marches, where the active scene allows it.
void show();
/// The same; `force` shows it over any scene.
void show(bool force);
void hide();
/// Plays the warning of a march of that kind on the player's city.
void StartEffectsForMarch(int kind);
void ClearEffects();
/// The watchtower building has changed.
void ChangeWatchtower();

/// Keeps the display in step with the alerts from now on.
void Register();

} // namespace Watchtower

} // namespace veldrane
