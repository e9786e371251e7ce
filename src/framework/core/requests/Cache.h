#pragma once

#include "base/Value.h"
#include "framework/core/controllers/BaseController.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// Values kept in memory by key, each for good or until it expires.
class Cache final : public LegacyBaseController<Cache> {
public:
    /// Absent when there is none or it has expired.
    Value Get(std::string_view key);
    /// Stores an empty list first if there is no value.
    Value GetOrCreate(std::string_view key);
    /// `expire` is in seconds from now. Storing absent clears the key.
    void Set(std::string_view key, Value data, std::optional<double> expire = {});

private:
    struct Entry {
        Value data;
        std::optional<double> expiresAt;
    };

    std::map<std::string, Entry, std::less<>> _data;
};

} // namespace veldrane
