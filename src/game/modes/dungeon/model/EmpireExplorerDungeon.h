#pragma once

#include "framework/data/SyncedData.h"
#include "game/app/utils/OneShotTimers.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class ExplorerDungeonType;

/// Posted after every accepted change of the player's dungeon record.
inline constexpr std::string_view kDungeonChangedNotification = "empireexplorerdungeon.changed";

/// The player's explorer dungeon record: whether a run is on, of which dungeon, the chosen abilities, and the one
/// place that enters, re-enters and leaves a run.
class EmpireExplorerDungeon final : public SyncedRecord<EmpireExplorerDungeon> {
public:
    /// The bonus that gives the number of ability slots.
    static constexpr std::string_view kAbilitySlotBonus = "ed_ability_slot";

    std::int64_t getDungeonId() const { return integer64("cur_dungeon_id"_k); }
    std::int64_t getDungeonScheduleId() const { return integer64("cur_schedule_id"_k); }
    std::string dungeon_uid() const { return text("dungeon_uid"_k); }
    std::string selected_ability_id_list() const { return text("selected_ability_id_list"_k); }
    double item_id_to_use() const { return number("item_id_to_use"_k); }
    bool isInDungeon() const { return getDungeonId() > 0 && getDungeonScheduleId() > 0; }
    bool wasHeroCaptured() const { return number("hero_captured"_k) > 0; }

    /// The ids to send with the next enter, joined by commas; unset until the first enter or selection.
    const std::optional<std::string>& selected_abilities() const { return _selectedAbilities; }
    void setSelectedAbilityIds(const std::vector<int>& abilities);
    void refreshSelectedAbilities();
    static double getAbilitySlots();
    void dungeonChanged() const;
    static bool isDungeonAvailable();

    bool isRequestingDungeon() const { return entering_dungeon || leaving_dungeon; }
    bool isEnteringDungeon() const { return entering_dungeon; }
    bool isLeavingDungeon() const { return leaving_dungeon; }
    void startEnteringDungeon() { entering_dungeon = true; }
    void finishEnteringDungeon() { entering_dungeon = false; }
    void startLeavingDungeon() { leaving_dungeon = true; }
    void finishLeavingDungeon() { leaving_dungeon = false; }

    /// Without a floor the run starts on floor 1; without a uid no entry check runs and none is sent.
    void enterDungeon(std::optional<int> floor_id = {}, std::optional<std::string> dungeon_uid = {},
                      bool showSpinner = false);
    void reenterDungeon(std::function<void()> reenter_callback = {}, bool showSpinner = false);
    /// Starts the scene from the held enter reply, once the dungeon hero is there.
    void finishEnterDungeonResponse();
    void finishEnterSceneLoad(const Value& data);
    /// The enter reply, held until the dungeon hero record is there; absent otherwise.
    const Value& pending_enter_data() const { return _pendingEnterData; }
    /// The enter reply the scene was last started from.
    const Value& visited_rooms() const { return _visitedRooms; }
    std::optional<int> floor_id() const { return _floorId; }

    bool checkAndHandleRequirements(std::string_view dungeon_uid);
    void registerRequirementsCheck();
    void unregisterRequirementsCheck();
    const ExplorerDungeonType* getDungeonType() const;

    void abandonDungeon(std::function<void()> closeCallback = {}, bool showSpinner = false);
    void leaveDungeonPopup(std::function<void()> closeCallback = {}, bool showSpinner = false);
    void leaveDungeon(std::function<void()> callback = {}, bool showSpinner = false);

    void checkUnusedItem();
    int request_pending_item() const { return _requestPendingItem; }
    bool processing_pending_item() const { return _processingPendingItem; }

    static void loadNoMovePopup();
    void loadWrongHeroPopup() const;
    static void loadHeroUnavailablePopup(std::function<void()> callback = {});
    static void loadHeroCapturedPopup(std::function<void()> callback = {});

    /// What the dungeon scene is made by. The default makes the real one.
    using SceneStarter = std::function<void(const Value& data)>;
    static void setSceneStarter(SceneStarter starter);

private:
    void init() override { setCurrent(this); }
    bool _update(const Delta& what) override;

    bool entering_dungeon = false;
    bool leaving_dungeon = false;
    Value _pendingEnterData;
    Value _visitedRooms;
    std::optional<int> _floorId;
    std::optional<std::string> _selectedAbilities;
    int _requestPendingItem = 0;
    bool _processingPendingItem = false;
    Connection _requirementListener;
    OneShotTimers _timers;
};

} // namespace veldrane
