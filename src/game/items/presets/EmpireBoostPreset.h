#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

class FavorItem;

namespace rml {
class Document;
}

/// A group of slots in a boost preset.
class BoostPresetCategory final : public StaticRecord<BoostPresetCategory> {
public:
    /// The buff stacks that belong here.
    std::vector<std::string> getStacks() const;
    /// As the bonus gives it: the slots are the whole numbers from 1 up to it.
    double getMaxSlotCount() const;
};

/// What one slot of a preset holds, keyed by preset, category and slot.
class EmpireBoostPresetItem final : public SyncedRecord<EmpireBoostPresetItem> {
public:
    using List = std::vector<Ref<EmpireBoostPresetItem>>;

    static constexpr int ITEM_TYPE_CONSUMABLE = 1;

    /// Those in unlocked slots, of one category or of all.
    static List GetByPresetId(int preset_id, std::optional<int> category_id = {});

    int preset_id() const { return keyInteger(0); }
    int category_id() const { return keyInteger(1); }
    int slot_id() const { return keyInteger(2); }
    /// 0 for nothing.
    int item_id() const { return integer("item_id"_k); }
    /// Null for anything but a known consumable.
    const FavorItem* getFavorItem() const;
};

/// A saved set of boost items that are used in one step. One request runs at a time; changes asked for meanwhile are
/// dropped.
class EmpireBoostPreset final : public SyncedRecord<EmpireBoostPreset> {
public:
    static constexpr std::string_view UNLOCK_BONUS = "boost_preset_unlock";
    static constexpr int KEYBOARD_MAX_LENGTH = 16;
    static constexpr std::string_view EDIT_PAGE = "deployment_boost_preset_upgrade.rml";

    struct State {
        int last_active = 0;
        /// The preset that the edit page works on.
        int selected = 1;
        bool hasActiveRequest = false;
    };

    struct Slot {
        int slot_id = 0;
        bool is_empty = true;
        const FavorItem* fi = nullptr;
    };

    struct Placement {
        int preset_id = 0;
        int category_id = 0;
        int slot_id = 0;
        int item_id = 0;
        int item_type = EmpireBoostPresetItem::ITEM_TYPE_CONSUMABLE;
        bool overwrite = false;
    };

    struct Status {
        int active = 0;
        int total = 0;
    };

    struct StackStatus {
        /// The slots whose boost would replace a running one.
        int current = 0;
        int total = 0;
        /// The slots whose item the player lacks.
        int missing = 0;
    };

    static State& state() { return Runtime::get<State>(); }
    /// As the bonus gives it, never cut to a whole number: a share of a preset still makes presets available.
    static double GetMax();
    static bool IsAvailable() { return GetMax() > 0; }
    static Ref<EmpireBoostPreset> GetLastActivePreset() { return Get(state().last_active); }
    static Ref<EmpireBoostPreset> GetSelectedPreset() { return Get(state().selected); }
    /// The filled slots first.
    static std::vector<Slot> GetCategorySlots(int preset_id, int category_id);
    static void OpenEditPage();

    static void SetBoostItem(Placement placement);
    // These do nothing without the document that asks.
    static void Activate(const Ref<rml::Document>& document, int preset_id, bool overwrite = false);
    static void Reset(const Ref<rml::Document>& document, int preset_id);
    static void SetName(const Ref<rml::Document>& document, int preset_id, std::string_view name);
    static void SetNameOnSelectedPreset(const Ref<rml::Document>& document, std::string_view desc);

    int preset_id() const { return keyInteger(0); }
    std::string description() const { return text("description"_k); }

    EmpireBoostPresetItem::List getItems(std::optional<int> category_id = {}) const;
    void removeBoostItem(int category_id, int slot_id) const;
    bool hasDuplicatedBoostStack(int item_id, int category_id) const;
    Status getStatus() const;
    StackStatus getStackStatus() const;

private:
    void init() override { write("preset_id"_k, preset_id()); }
    bool _update(const Delta& what) override;
    EmpireBoostPresetItem::List filledSlots() const;
};

} // namespace veldrane
