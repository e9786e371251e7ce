#pragma once

#include "base/Strings.h"
#include "framework/data/StaticData.h"

namespace veldrane {

/// A kind of event, with its pictures and banners.
class EventCategory final : public StaticRecord<EventCategory> {
public:
    /// Ignores case. Null for an empty or unknown name.
    static const EventCategory* GetByCategory(std::string_view category) {
        for (const EventCategory* row : GetAll()) {
            if (!category.empty() && strings::lower(row->text("category"_k)) == strings::lower(category))
                return row;
        }
        return nullptr;
    }
};

} // namespace veldrane
