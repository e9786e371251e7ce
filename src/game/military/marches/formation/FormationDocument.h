#pragma once

#include "framework/data/Watcher.h"
#include "framework/ui/documents/DocumentController.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class CityMonsterToggleStream;
class FormationScene;
class MarchDelegate;
class Unit;

/// The formation document "march_v2.rml": a tab of sliders for each deployment group, kept within the march's
/// capacity, the hero and monster cells, the options (with the rally times of a rally start) and the send button.
class FormationDocument final : public DocumentController {
public:
    static void Register();

    std::string getTopTitle() const;
    void initialize(const std::string& marchType);
    void finalize();
    /// Back to editing after a failed send.
    void onError();
    void onClose();
    void send(bool bypassHero, bool bypassMonsters);
    void allocate(int unitId, double wanted);
    void setHeroChosen(bool chosen);
    bool isSending() const { return _sending; }
    /// The monsters free to march, while the monsters' tab is offered.
    const Ref<CityMonsterToggleStream>& monsterStream() const { return _monsterStream; }
    double allocated(int unitId) const {
        const auto found = _allocations.find(unitId);
        return found == _allocations.end() ? 0 : found->second->get("allocated"_k).number();
    }

private:
    struct Group {
        std::string uid;
        double order = 0;
        std::vector<int> units;
    };

    void onLoad() override;
    Ref<FormationScene> scene() const;
    Ref<MarchDelegate> delegate() const;
    void buildUnitRows();
    void buildTabs();
    void buildUnitRow(const std::string& panel, const Unit& unit);
    void buildHeroCell();
    /// Shows on the hero toggle whether the hero goes.
    void showHeroChoice();
    void buildMonsterCells();
    void buildOptions();
    void selectTab(int position);
    double allocatedToCapacity(std::optional<int> except) const;
    double capacity() const;
    /// What a reinforcement may still send of the unit's group, beside the rest of the group that it sends; nothing
    /// where the target sets no such limit.
    std::optional<double> roomFor(const Unit& unit) const;
    void fillToCapacity();
    void clearAllocations();
    bool heroColumnUsed() const;
    void toggleMonster(const std::string& key, const std::string& cellId);
    void chooseRallyTime(int option);
    /// A button for each combat preset of an open slot that can be sent; the city's default preset is taken at once.
    void buildPresetBar();
    /// Sets the screen to what the preset sends: its troops within the capacity, its hero, beasts and monsters.
    void applyPreset(int slot);
    void refresh();
    /// The pantheon's blessings that will take part in the march's battle, and their tithe for the troops formed.
    void refreshBlessings(const MarchDelegate& march);

    std::string _marchType;
    std::vector<Group> _groups;
    std::map<int, Ref<Watcher>> _allocations;
    std::map<int, double> _available;
    std::vector<std::string> _monsters;
    /// What the cells of the units, the hero and the monsters show, in the document's scope as "march_cells".
    Value _cells = Value::map();
    /// The monsters free to march and the defence slots they stand in, while the screen is up.
    Ref<CityMonsterToggleStream> _monsterStream;
    Value _rallyOption;
    /// The status of the combat preset applied on the screen, sent with the march; none while the player forms it by
    /// hand.
    Value _presetStatus;
    int _presetSlot = 0;
    bool _heroChosen = false;
    bool _sending = false;
};

} // namespace veldrane
