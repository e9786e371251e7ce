#pragma once

#include "base/Runtime.h"
#include "base/math/Vector.h"

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace veldrane::scenegraph {

/// The values that shader programs share, by name. No program is run, so they are only kept.
class ShaderGlobals final : public Singleton<ShaderGlobals> {
public:
    using Global = std::variant<double, Vector2f, Vector3f, Vector4f>;

    void set(const std::string& name, const Global& value) { _values[name] = value; }
    std::optional<Global> get(const std::string& name) const {
        const auto found = _values.find(name);
        return found != _values.end() ? std::optional(found->second) : std::nullopt;
    }

private:
    std::map<std::string, Global> _values;
};

} // namespace veldrane::scenegraph
