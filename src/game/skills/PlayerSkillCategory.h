#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// One of the player's skill trees.
class PlayerSkillCategory final : public StaticRecord<PlayerSkillCategory> {
public:
    static const PlayerSkillCategory* GetBySkillTypeId(int typeId) {
        for (const PlayerSkillCategory* category : GetAll()) {
            if (category->type_id() == typeId)
                return category;
        }
        return nullptr;
    }

    std::string type() const { return text("type"_k); }
    int type_id() const { return integer("type_id"_k); }
};

} // namespace veldrane
