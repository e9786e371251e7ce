#pragma once

#include "base/FunctionRef.h"
#include "base/Ref.h"
#include "platform/content/Manifest.h"
#include "platform/storage/Files.h"

#include <map>

namespace veldrane::platform {

/// The downloaded files and the saved manifests, below one folder.
///
/// A file takes its place only once its digest is right. An index remembers the digests, so that damage can be told
/// from age. It may lag behind after a kill, which costs nothing: every file is read once in each run before it is
/// trusted.
class ContentStorage final : public Object {
public:
    enum class Installation { Done, WrongContent, CannotWrite };

    /// A storage whose index is damaged starts empty.
    explicit ContentStorage(std::string root);

    std::string filesDirectory() const { return _root + "/files"; }
    bool wasResetOnOpen() const { return !_openError.empty(); }
    const std::string& getOpenError() const { return _openError; }
    std::uint64_t freeSpace() const { return files::freeSpace(_root); }

    std::vector<std::string> indexedPaths() const;
    /// Reads the file unless this run has already. Removes it and returns false if it is not what was stored.
    bool verify(const std::string& path);
    /// Whether the stored file is the entry's. Reads it unless this run has already.
    bool holds(const ManifestEntry& entry);
    /// The same by the index alone.
    bool isIndexed(const ManifestEntry& entry) const;

    /// A new place to download to, which is cleared when the storage is next opened.
    std::string makeIncomingPath();
    /// Moves a download into its place if it is the entry's file, and removes it otherwise.
    Installation install(const ManifestEntry& entry, const std::string& incomingPath);
    /// Takes a file that is about to be replaced out of the index. The file stays until then.
    void forget(const std::string& path);
    void removeFilesUnless(FunctionRef<bool(const std::string& path)> isWanted);
    void saveIndex();

    FileResult saveManifest(const Manifest& manifest);
    /// The binary form; empty when there is none.
    std::string readSavedManifest(std::string_view saveId) const;
    std::optional<Manifest> findSavedManifest(std::string_view hash) const;
    void removeManifestsExcept(const std::vector<std::string>& saveIds);

private:
    struct Stored {
        std::string hash;
        bool verified = false;
    };

    void readIndex();
    std::string pathOf(const std::string& path) const { return filesDirectory() + "/" + path; }
    std::string indexPath() const { return _root + "/index.json"; }
    std::string incomingDirectory() const { return _root + "/incoming"; }
    std::string manifestsDirectory() const { return _root + "/manifests"; }

    std::string _root;
    std::string _openError;
    std::map<std::string, Stored> _index;
    bool _indexChanged = false;
    std::uint64_t _incomingCount = 0;
};

} // namespace veldrane::platform
