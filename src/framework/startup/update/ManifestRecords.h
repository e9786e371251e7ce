#pragma once

#include "framework/startup/update/ManifestConfig.h"

#include <array>

namespace veldrane {

/// One manifest that the server has named, on its way from an address to the content engine.
class ManifestRecord {
public:
    ManifestRecord(ServerManifest source, const ManifestConfig& config);

    const std::string& name() const { return _source.filename; }
    std::string saveId() const { return _source.filename + "-" + _source.hash; }
    const std::optional<platform::Manifest>& manifest() const { return _manifest; }

    bool loadFromDisk();
    /// Of the form to try now: the binary patch, then the binary, then JSON.
    const std::string& pendingUrl() const { return _urls[static_cast<std::size_t>(_form)]; }
    /// Goes on to the next form, if there is one.
    bool prepareFallback();
    /// Returns whether the bytes make a manifest of the pending form.
    bool addPayload(std::string_view payload);

private:
    enum class Form { BinaryPatch, Binary, Json };

    std::optional<platform::Manifest> build(std::string_view payload) const;

    ServerManifest _source;
    std::array<std::string, 3> _urls;
    Form _form = Form::BinaryPatch;
    std::optional<platform::Manifest> _manifest;
};

/// The manifests of this launch, in the server's order.
class ManifestRecords {
public:
    /// Leaves no records if the configuration names no manifest, or one that has no name or no address.
    void processManifestConfig(const ManifestConfig& config);

    const ManifestState& state() const { return _state; }
    bool empty() const { return _records.empty(); }
    /// Those that still lack their manifest.
    std::vector<ManifestRecord*> pending();

    /// Returns whether all were there. Those that were are kept either way.
    bool loadAllManifestsFromDisk();
    bool allManifestsReady() const;
    void addAllManifestsInEngine() const;

private:
    std::vector<ManifestRecord> _records;
    ManifestState _state;
};

} // namespace veldrane
