#include "framework/startup/update/ManifestRecords.h"

#include "base/Log.h"
#include "framework/startup/SelfUpdateProfile.h"
#include "platform/app/SystemTime.h"
#include "platform/content/ContentEngine.h"
#include "platform/device/NativeCrashHandler.h"

#include <algorithm>

namespace veldrane {

using namespace platform;

ManifestRecord::ManifestRecord(ServerManifest source, const ManifestConfig& config)
    : _source(std::move(source)),
      _urls{_source.url + config.binary_manifest_ext + config.patch_manifest_ext,
            _source.url + config.binary_manifest_ext, _source.url + config.json_manifest_ext} {}

bool ManifestRecord::loadFromDisk() {
    const std::string payload = ContentEngine::GetInstance().storage().readSavedManifest(saveId());
    if (payload.empty())
        return false;
    const double start = systemTime();
    _manifest = Manifest::FromBinary(payload, _source.header);
    SelfUpdateProfile::GetInstance().g_manifestDecodeTime += millisecondsSince(start);
    return _manifest.has_value();
}

bool ManifestRecord::prepareFallback() {
    if (_form == Form::Json)
        return false;
    _form = _form == Form::BinaryPatch ? Form::Binary : Form::Json;
    return true;
}

bool ManifestRecord::addPayload(std::string_view payload) {
    _manifest = build(payload);
    return _manifest.has_value();
}

std::optional<Manifest> ManifestRecord::build(std::string_view payload) const {
    if (_form == Form::Json)
        return Manifest::FromJson(payload, _source.header);
    if (_form == Form::Binary)
        return Manifest::FromBinary(payload, _source.header);
    const ContentStorage& storage = ContentEngine::GetInstance().storage();
    return Manifest::FromPatch(
        payload, [&](std::string_view hash) { return storage.findSavedManifest(hash); }, _source.header);
}

void ManifestRecords::processManifestConfig(const ManifestConfig& config) {
    const std::vector<ServerManifest> manifests = config.manifests();
    const auto isUsable = [](const ServerManifest& source) { return !source.url.empty() && !source.filename.empty(); };
    if (std::ranges::all_of(manifests, isUsable)) {
        for (const ServerManifest& source : manifests)
            _records.emplace_back(source, config);
    }

    _state = config.state;
    if (config.base_cdns)
        ContentEngine::GetInstance().setBaseCdnUrls(*config.base_cdns);
    NativeCrashHandler& crashes = NativeCrashHandler::GetInstance();
    if (_state.cdn_idx)
        crashes.set(CrashSlot::CdnIndex, _state.cdn_idx.toString());
    if (_state.asset_build_id)
        crashes.set(CrashSlot::AssetBuildId, _state.asset_build_id.toString());
}

std::vector<ManifestRecord*> ManifestRecords::pending() {
    std::vector<ManifestRecord*> records;
    for (ManifestRecord& record : _records) {
        if (!record.manifest())
            records.push_back(&record);
    }
    return records;
}

bool ManifestRecords::loadAllManifestsFromDisk() {
    if (!_state.asset_build_id) {
        log::debug("SelfUpdateUtils:loadAllManifestsFromDisk: no asset build id");
        return false;
    }
    bool all = !_records.empty();
    for (ManifestRecord& record : _records)
        all = record.loadFromDisk() && all;
    return all;
}

bool ManifestRecords::allManifestsReady() const {
    for (const ManifestRecord& record : _records) {
        if (!record.manifest()) {
            log::debug("Manifest data is nil : %s", record.name());
            return false;
        }
    }
    return !_records.empty();
}

void ManifestRecords::addAllManifestsInEngine() const {
    ContentEngine& engine = ContentEngine::GetInstance();
    for (const ManifestRecord& record : _records) {
        Manifest manifest = record.manifest().value();
        manifest.saveId = record.saveId();
        log::info("SelfUpdateUtils:addAllManifestsInEngine: %s", manifest.saveId);
        engine.addManifest(manifest);
        if (!engine.storage().saveManifest(manifest))
            log::error("Error Saving Manifest : %s", manifest.saveId);
    }
}

} // namespace veldrane
