#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class SourceContext;

/// What a bundle item grants. Each kind lives with what it grants: `StaticRecord<BuildingBundle, BaseBundle>`.
class BaseBundle : public StaticData {
public:
    /// The rows that the bundle popup shows.
    struct Details {
        std::vector<Value> changed_building;
        std::vector<Value> unchanged_building;
        /// Buildings for which the city has no room.
        std::vector<Value> unbuilt_building;
        std::vector<Value> changed_researches;
        std::vector<Value> unchanged_researches;
        std::vector<Value> changed_linear_research;
        std::vector<Value> unchanged_linear_research;
    };

    /// The bundle of any kind with that uid, or null.
    static const BaseBundle* GetByUID(std::string_view uid);
    /// What to show once a bundle item has been used; `level_data` is the one linear research level granted, if any.
    static std::function<void()> GetItemUsedCallback(const Fields& level_data = {});

    virtual bool isUsable() const = 0;
    virtual Details getFormattedDetails(const SourceContext* source_context) const = 0;
};

} // namespace veldrane
