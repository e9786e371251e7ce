#pragma once

#include "base/FunctionRef.h"
#include "base/Runtime.h"
#include "base/Signal.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>

namespace veldrane::scenegraph {

/// Reads and keeps the description files of scene art.
class Assets final : public Singleton<Assets> {
public:
    Assets();

    /// The content file as a `T`, which offers `Parse(text)` and `Placeholder()`. A missing file is a warning and a
    /// malformed one an error, each logged once; both give the placeholder. Empty for an empty name.
    template <class T> Ref<const T> load(std::string_view name) {
        const Ref<const Object> found =
            load(typeid(T), name, [](std::string_view text) { return Ref<const Object>(T::Parse(text)); });
        if (found)
            return static_cast<const T*>(found.get());
        return _placeholdersEnabled && !name.empty() ? Ref<const T>(T::Placeholder()) : nullptr;
    }

    /// With placeholders off, `load` gives an empty `Ref` instead, and so does the texture cache.
    void setPlaceholdersEnabled(bool enabled);
    /// Forgets the descriptions that nothing uses. A memory warning does this.
    void purge();

private:
    using Parser = FunctionRef<Ref<const Object>(std::string_view)>;

    Ref<const Object> load(std::type_index type, std::string_view name, Parser parse);

    /// A malformed file has an empty entry. A missing one has none, since a download may yet bring it.
    std::map<std::type_index, std::map<std::string, Ref<const Object>, std::less<>>> _loaded;
    std::set<std::string> _reportedMissing;
    bool _placeholdersEnabled = true;
    Connection _memoryWarning;
};

} // namespace veldrane::scenegraph
