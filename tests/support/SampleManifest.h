#pragma once

#include "base/Json.h"
#include "platform/device/Digest.h"

namespace veldrane {

/// The entry of a JSON manifest for a file with these contents.
inline Value manifestEntry(std::string_view path, std::string_view contents, std::string_view group = "essential") {
    return {{"path", path}, {"group", group}, {"size", contents.size()}, {"hash", platform::sha256Hex(contents)}};
}

inline std::string jsonManifest(std::initializer_list<Value> entries) {
    return json::encode({{"manifest_version", 1}, {"hash_strategy", "sha256"}, {"files", Value::list(entries)}});
}

} // namespace veldrane
