#include "framework/startup/update/ManifestConfig.h"

#include "base/Log.h"
#include "framework/engine/ZRConfig.h"

namespace veldrane {
namespace {

ServerManifest readManifest(const Value& entry) {
    return {.url = entry["url"_k].text(),
            .filename = entry["filename"_k].text(),
            .hash = entry["hash"_k].text(),
            .header = platform::ManifestHeaderOverride{.manifestVersion = entry["manifest_version"_k].optionalInteger(),
                                                       .hashStrategy = entry["hash_strategy"_k].optionalText(),
                                                       .bundledAssetsCheck = entry["bundled_assets_check"_k].truthy(),
                                                       .checksumFlags = entry["checksumflags"_k].integer()}};
}

void refuseOverride(std::string_view reason) {
    log::error("SelfUpdateUtils:overrideContentServer: FAILED TO USE OVERRIDDEN MANIFEST: %s", reason);
}

void overrideManifests(ManifestConfig& config, const std::string& server) {
    config.base_cdns = std::vector{server};
    for (ServerManifest& manifest : config.server_manifests) {
        manifest.url = server + manifest.filename;
        manifest.hash = "0";
        log::info("SelfUpdateUtils:overrideContentServer: using %s", manifest.url);
    }
}

void overrideLegacyManifest(ManifestConfig& config, const std::string& server) {
    if (!config.base_manifest_url)
        return refuseOverride("manifestConfig.base_manifest_url is nil");
    if (!config.base_cdns)
        return refuseOverride("manifestConfig.base_cdns is nil");
    if (config.base_cdns->empty())
        return refuseOverride("manifestConfig.base_cdns[1] is nil");
    const std::optional<std::string> name = config.getManifestTarget();
    if (!name)
        return;
    config.base_cdns = std::vector{server};
    config.base_manifest_url = server + *name;
    config.state.asset_build_id = 0;
    log::info("SelfUpdateUtils:overrideContentServer: using %s", *config.base_manifest_url);
}

} // namespace

ManifestConfig ManifestConfig::FromAnswer(const Value& answer) {
    const Value buildId = answer["asset_build_id"_k];
    ManifestConfig config{.base_manifest_url = answer["base_manifest_url"_k].optionalText(),
                          .json_manifest_ext = answer["json_manifest_ext"_k].text(),
                          .binary_manifest_ext = answer["binary_manifest_ext"_k].text(),
                          .patch_manifest_ext = answer["patch_manifest_ext"_k].text(),
                          .state = {.fidelity_override = answer["fidelity_override"_k].optionalText(),
                                    .cdn_idx = answer["cdn_idx"_k],
                                    .asset_build_id = buildId == "" ? Value() : buildId}};
    for (const Value& entry : answer["server_manifests"_k].items())
        config.server_manifests.push_back(readManifest(entry));
    if (answer["base_cdns"_k].isTable())
        config.base_cdns.emplace();
    for (const Value& url : answer["base_cdns"_k].items())
        config.base_cdns->push_back(url.text());
    return config;
}

std::optional<std::string> ManifestConfig::getManifestTarget() const {
    if (!base_manifest_url || !base_cdns || base_cdns->empty())
        return std::nullopt;
    const std::string& base = base_cdns->front();
    if (base_manifest_url->size() <= base.size() || !base_manifest_url->starts_with(base))
        return std::nullopt;
    return base_manifest_url->substr(base.size());
}

std::vector<ServerManifest> ManifestConfig::manifests() const {
    if (isMultiManifestEnabled() || !base_manifest_url)
        return server_manifests;
    return {
        {.url = *base_manifest_url, .filename = getManifestTarget().value_or(""), .hash = state.asset_build_id.text()}};
}

void ManifestConfig::overrideContentServer() {
    if (!ZRConfig::isOn("override_content_server"_k))
        return;
    const std::optional<std::string> server = ZRConfig::get("content_server"_k).optionalText();
    if (!server)
        refuseOverride("override_content_server is true but content_server value is missing");
    else if (isMultiManifestEnabled())
        overrideManifests(*this, *server);
    else
        overrideLegacyManifest(*this, *server);
}

} // namespace veldrane
