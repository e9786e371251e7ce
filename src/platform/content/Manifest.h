#pragma once

#include "base/FunctionRef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::platform {

struct ManifestEntry {
    /// Relative, and never leads out of the content's folder.
    std::string path;
    std::string group;
    std::uint64_t size = 0;
    /// SHA-256 in lower-case hexadecimal.
    std::string hash;

    bool operator==(const ManifestEntry&) const = default;
};

/// What the server says about a manifest. Each field that it has takes the place of the manifest's own.
struct ManifestHeaderOverride {
    std::optional<int> manifestVersion;
    std::optional<std::string> hashStrategy;
    /// These two mean nothing in version 1.
    bool bundledAssetsCheck = false;
    int checksumFlags = 0;
};

/// A list of content files. docs/protocol.md describes its three forms.
///
/// Each reader gives nothing for data that is malformed, is of another version, names a path twice or has a path that
/// is not safe.
class Manifest {
public:
    using Header = std::optional<ManifestHeaderOverride>;
    /// Finds the manifest whose binary form has that SHA-256.
    using BaseFinder = FunctionRef<std::optional<Manifest>(std::string_view hash)>;

    static std::optional<Manifest> FromBinary(std::string_view bytes, const Header& header = {});
    static std::optional<Manifest> FromPatch(std::string_view bytes, BaseFinder findBase, const Header& header = {});
    static std::optional<Manifest> FromJson(std::string_view text, const Header& header = {});

    std::string toBinary() const;
    const std::vector<ManifestEntry>& entries() const { return _entries; }

    /// Names the manifest in the content engine and among the saved ones.
    std::string saveId;

private:
    static std::optional<Manifest> Checked(std::vector<ManifestEntry> entries, int version,
                                           std::string_view hashStrategy, const Header& header);

    std::vector<ManifestEntry> _entries;
};

} // namespace veldrane::platform
