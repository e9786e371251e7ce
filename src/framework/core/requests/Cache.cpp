/*
 * Stores values under string keys with an optional wall-clock expiry; an expired entry stays in
 * the map until `Get` meets it or `Set` replaces it.
 */
#include "framework/core/requests/Cache.h"

#include "platform/app/Clock.h"

namespace veldrane {

Value Cache::Get(std::string_view key) {
    const auto found = _data.find(key);
    if (found == _data.end())
        return {};
    const Entry& entry = found->second;
    // The moment of expiry already counts as expired: stored at 1000 for 60 seconds, a value is
    // gone at 1060.
    if (!entry.expiresAt || *entry.expiresAt > platform::Clock::GetInstance().getWallTime())
        return entry.data;
    _data.erase(found);
    return {};
}

Value Cache::GetOrCreate(std::string_view key) {
    Value data = Get(key);
    if (data.isAbsent()) {
        data = Value::list();
        Set(key, data);
    }
    return data;
}

void Cache::Set(std::string_view key, Value data, std::optional<double> expire) {
    Entry entry{.data = std::move(data)};
    if (expire)
        entry.expiresAt = platform::Clock::GetInstance().getWallTime() + *expire;
    // Replaces the old expiry too, so a `Set` without `expire` makes the key permanent.
    _data.insert_or_assign(std::string(key), std::move(entry));
}

} // namespace veldrane
