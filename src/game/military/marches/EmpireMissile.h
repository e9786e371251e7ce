#pragma once

#include "framework/data/SyncedData.h"

#include <functional>
#include <optional>
#include <string_view>

namespace veldrane {

namespace rml {
class Document;
class Element;
} // namespace rml

class Missile;
class TimeBar;
class ViewModel;

/// How long a silo slot rests after its missile's part is over, keyed by slot id.
class EmpireMissileCooldown final : public SyncedRecord<EmpireMissileCooldown> {
public:
    int slot_id() const { return keyInteger(0); }
    double end_ts() const { return number("end_ts"_k); }

    bool isOnCooldown() const;
    /// Seconds left; 0 when it does not run.
    double getCooldownDuration() const;
    /// Whether that slot has a cooldown and it runs.
    static bool hasCooldown(int slot_id = 1);
};

/// The missile in one slot of the player's silo, keyed by slot id. Only the server changes its state.
class EmpireMissile final : public SyncedRecord<EmpireMissile> {
public:
    static constexpr int STATE_PREPARING = 0;
    static constexpr int STATE_READY = 1;
    static constexpr int STATE_LAUNCHED = 2;
    static constexpr int STATE_BUSY = 3;
    /// These two never stand in a record: they are asked of HasAnyMissileByState only.
    static constexpr int STATE_READY_TO_PREPARE = 4;
    static constexpr int STATE_COOLDOWN = 5;
    static constexpr int DEFAULT_SLOT_ID = 1;

    static constexpr std::string_view kSiloUid = "building_u_missile_silo";
    static constexpr std::string_view kFeature = "MissileLaunchFeature";

    /// False while missiles are switched off.
    static bool HasAnyMissile();
    /// A player without a missile is either on cooldown or ready to prepare one.
    static bool HasAnyMissileByState(int state);
    /// The slot's missile when it is aimed at that tile.
    static Ref<EmpireMissile> GetMissileOnTile(const Fields& tile_data, int slot_id = DEFAULT_SLOT_ID);
    /// Whether a teleport to that tile would leave some missile out of its range.
    static bool HasOutOfRangedMissile(const Fields& tile_data);
    /// Empty when the slot has no cooldown. Without `close_fun` its end closes the pages and the tile popup.
    static Ref<TimeBar> BuildCooldownTimeBar(const Ref<rml::Element>& time_bar_ele,
                                             std::function<void()> close_fun = {}, int slot_id = DEFAULT_SLOT_ID);
    /// The missile button of a tile popup: shown to open the silo, or hidden, or left as the popup made it.
    static void BuildButtonsInTilePopups(const Fields& tile_data, std::string_view button_id,
                                         const Ref<rml::Document>& document, int slot_id = DEFAULT_SLOT_ID);
    /// The same for a view-model button and its label; the popup binds the tap.
    static void BuildButtonsInMvcTilePopups(const Fields& tile_data, ViewModel& button, ViewModel& button_text,
                                            int slot_id = DEFAULT_SLOT_ID);

    int slot_id() const { return keyInteger(0); }
    int missile_id() const { return integer("missile_id"_k); }
    int state() const { return integer("state"_k); }
    double prepare_ts() const { return number("prepare_ts"_k); }
    double ready_ts() const { return number("ready_ts"_k); }
    int target_province_id() const { return integer("target_province_id"_k); }
    int target_chunk_id() const { return integer("target_chunk_id"_k); }
    int target_tile_id() const { return integer("target_tile_id"_k); }
    /// Null when the sheet lacks it.
    const Missile* getMissile() const;

    bool isPreparing() const { return state() == STATE_PREPARING; }
    bool isReady() const { return state() == STATE_READY; }
    bool isLaunched() const { return state() == STATE_LAUNCHED; }
    bool isBusy() const { return state() == STATE_BUSY; }
    /// Ready, or preparing past its ready time before the server has said so.
    bool reachReadyTime() const;
    bool canCancel() const { return isReady() || isPreparing(); }

    Ref<EmpireMissileCooldown> getCooldown() const;
    bool isCooldown() const;
    /// 0 without a cooldown.
    double getCooldownEndTime() const;
    /// The server's ready time, or else the start and the unadjusted preparation time.
    double getPreparationEndTime() const;
    /// Negative once the preparation is over.
    double getCurrentPrepareDuration() const;
    /// The flight's time left; 0 when it is not in flight.
    double getMarchTimeRemaining() const;

protected:
    void init() override;
    void _delete() override;
};

/// Whether this deployment's document tile popups carry the missile button.
namespace MissileButtonVariant {

inline constexpr bool hasMissileButton = false;

} // namespace MissileButtonVariant

} // namespace veldrane
