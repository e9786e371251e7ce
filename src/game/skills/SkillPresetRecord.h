#pragma once

#include "base/Strings.h"
#include "framework/data/SyncedData.h"
#include "framework/engine/Localizator.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// What the skill presets of heroes and of beasts share: a slot, a name and the points assigned in each tree of the
/// family's categories, in fields `assigned_points_` + the lower-case type name.
template <class Self, class Category, const char* EditKey, const char* NoNameKey>
class SkillPresetRecord : public SyncedRecord<Self> {
public:
    static constexpr std::string_view ASSIGNED_PRESET_POINTS_PREFIX = "assigned_points_";

    SkillPresetRecord() = default;
    /// A preset that the server does not hold, standing in for an empty slot. It is neither registered nor sent.
    SkillPresetRecord(SyncedData::Unregistered bare, int ownerId, int slotId)
        : SyncedRecord<Self>(bare), _local(std::pair(ownerId, slotId)) {
        this->_values.set("slot_id"_k, slotId);
        this->_values.set("desc"_k, "");
        for (const Category* category : Category::GetAll())
            this->_values.set(Key(pointsField(category->type())), 0);
    }

    static Ref<Self> CreateDefaultSkillPreset(int ownerId, int slotId) {
        return make<Self>(SyncedData::Unregistered{}, ownerId, slotId);
    }
    static std::string pointsField(std::string_view typeName) {
        return std::string(ASSIGNED_PRESET_POINTS_PREFIX) + strings::lower(typeName);
    }
    /// The points the preset assigns in the tree of that type id; 0 without a preset or a tree of that id.
    static double GetAssignedPresetPoints(const Self* preset, int typeId) {
        const Category* category = preset ? Category::GetBySkillTypeID(typeId) : nullptr;
        return category ? preset->number(Key(pointsField(category->type()))) : 0;
    }

    int owner_id() const { return _local ? _local->first : this->keyInteger(0); }
    int slot_id() const { return _local ? _local->second : this->keyInteger(1); }
    int getId() const { return slot_id(); }
    bool isLocal() const { return _local.has_value(); }
    std::string desc() const { return this->text("desc"_k); }

    /// Not empty once named, or once it assigns points in the tree asked for (in any tree when none is asked for).
    bool isEmptyPreset(std::optional<int> typeId = {}) const {
        if (!desc().empty())
            return false;
        for (const Category* category : Category::GetAll()) {
            if ((!typeId || category->type_id() == *typeId) && this->number(Key(pointsField(category->type()))) > 0)
                return false;
        }
        return true;
    }
    std::string getEditDescription() const { return desc().empty() ? localize(EditKey) : desc(); }
    std::string getDescription() const {
        return desc().empty() ? localize(NoNameKey, {{"slot_id", slot_id()}}) : desc();
    }

private:
    std::optional<std::pair<int, int>> _local;
};

} // namespace veldrane
