#pragma once

#include "framework/data/SyncedData.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veldrane {

/// One alliance as the group screens show it, keyed by its id: the server's record, or a copy of an entry of a group
/// lookup. Each accessor gives the field as it came, and nothing when it is missing.
class Alliance final : public SyncedRecord<Alliance> {
public:
    using SyncedRecord::SyncedRecord;

    /// An alliance of someone else's group, made from a lookup's entry; it belongs to no class.
    static Ref<Alliance> Wrap(const Value& entry);

    std::optional<std::int64_t> getGroupId() const { return optional64("alliance_id"_k); }
    std::optional<std::string> getName() const { return optionalText("name"_k); }
    std::optional<std::string> getTag() const { return optionalText("tag"_k); }
    std::optional<std::string> getOwnerName() const { return optionalText("owner_name"_k); }
    std::optional<std::int64_t> getOwnerMemberId() const { return optional64("owner_member_id"_k); }
    std::optional<double> getPower() const { return optionalNumber("power"_k); }
    std::optional<double> getKills() const { return optionalNumber("kills"_k); }
    std::optional<int> getSize() const { return optionalInteger("size"_k); }
    /// As the server sends it: a built-in emblem's id, or a table.
    Value getEmblem() const { return field("emblem"_k); }
    std::optional<std::string> getMotto() const { return optionalText("motto"_k); }
    std::optional<std::string> getDescription() const { return optionalText("description"_k); }
    std::optional<std::string> getLanguage() const { return getPrimaryLanguage(); }
    std::optional<std::string> getPrimaryLanguage() const { return optionalText("primary_language"_k); }
    /// As the server sends it.
    Value getOpenRecruitment() const { return field("open_recruitment"_k); }
    std::optional<double> getGiftLevel() const { return optionalNumber("gift_level"_k); }
    std::optional<double> getGiftLevelProgress() const { return optionalNumber("gift_level_progress"_k); }
    std::optional<double> getGiftLevelStart() const { return optionalNumber("gift_level_start"_k); }
    std::optional<double> getGiftLevelEnd() const { return optionalNumber("gift_level_end"_k); }
    bool isFull() const { return number("isFull"_k) > 0; }

private:
    std::optional<std::int64_t> optional64(Key key) const {
        return has(key) ? std::optional(integer64(key)) : std::nullopt;
    }
};

inline Ref<Alliance> Alliance::Wrap(const Value& entry) {
    const auto alliance = make<Alliance>(Unregistered{});
    alliance->_values = entry.isTable() ? deepCopy(entry) : Value::map();
    return alliance;
}

} // namespace veldrane
