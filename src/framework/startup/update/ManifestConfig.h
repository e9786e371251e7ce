#pragma once

#include "base/Value.h"
#include "platform/content/Manifest.h"

namespace veldrane {

struct ServerManifest {
    /// Without an extension.
    std::string url;
    std::string filename;
    std::string hash;
    /// A legacy manifest has none.
    platform::Manifest::Header header;
};

/// What the server says of the content that is only kept for the diagnostics.
struct ManifestState {
    std::optional<std::string> fidelity_override;
    /// Each a number or a text. Saved manifests are used only when there is a build id.
    Value cdn_idx;
    Value asset_build_id;
};

/// The game server's answer to `asset`/`manifest`.
struct ManifestConfig {
    static ManifestConfig FromAnswer(const Value& answer);

    bool isMultiManifestEnabled() const { return !server_manifests.empty(); }
    /// The name of the legacy manifest: what follows the first content server in its address.
    std::optional<std::string> getManifestTarget() const;
    /// The server's list, or else the legacy manifest.
    std::vector<ServerManifest> manifests() const;

    /// Points everything at the configuration's `content_server`, if `override_content_server` asks for that.
    void overrideContentServer();

    std::vector<ServerManifest> server_manifests;
    std::optional<std::string> base_manifest_url;
    std::optional<std::vector<std::string>> base_cdns;
    std::string json_manifest_ext;
    std::string binary_manifest_ext;
    std::string patch_manifest_ext;
    ManifestState state;
};

} // namespace veldrane
