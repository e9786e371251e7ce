#pragma once

#include "base/Value.h"
#include "sandbox/http/WebServer.h"

#include <vector>

namespace veldrane::sandbox {

/// Serves a folder of game content, and a manifest of it in all three forms.
class ContentServer {
public:
    explicit ContentServer(std::string folder);

    /// Looks at the folder afresh and answers `asset`/`manifest` for content that is served below `baseUrl`.
    Value manifestConfiguration(const std::string& baseUrl);
    HttpReply serve(const std::string& path) const;

    /// The rows of a sheet, or the map of a constants sheet; absent when there is none. Treat it as read-only.
    Value sheet(const std::string& name);
    std::vector<std::string> sheetNames() const;

private:
    struct Entry {
        std::string path;
        std::string group;
        std::uint64_t size = 0;
        std::string hash;
    };

    void _scan();
    std::string _jsonManifest() const;
    std::string _binaryEntries() const;
    std::string _binaryManifest() const;
    std::string _patchManifest() const;

    std::string _folder;
    std::vector<Entry> _entries;
    Value _sheets;
};

} // namespace veldrane::sandbox
