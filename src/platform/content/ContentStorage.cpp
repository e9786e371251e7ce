/*
 * Stores files under their manifest paths and remembers the digest of each in an index, which is
 * held in memory and written to disk by saveIndex. A download goes to a path from
 * makeIncomingPath; install then hashes it, moves it into place and records it. The verified flag
 * is not saved, so the first verify of an indexed file in a run reads it whole, and later ones go
 * by the flag. Changes to the index outlast the run only if saveIndex follows them.
 */
#include "platform/content/ContentStorage.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "platform/device/Digest.h"
#include "platform/net/Http.h"

#include <algorithm>

namespace veldrane::platform {
namespace {

/// Empty for a file that cannot be read.
std::string hashOfFile(const std::string& path) {
    // An empty result matches no digest from a checked manifest, which has 64 digits, so an
    // unreadable file counts as a wrong one.
    const std::optional<std::string> bytes = files::read(path);
    return bytes ? sha256Hex(*bytes) : std::string();
}

/// The server chooses the save id, so all that could mean something in a path is encoded.
std::string cacheFileName(std::string_view saveId) {
    // A save id of ".." becomes "%2E%2E.bin".
    return strings::replaceAll(percentEncode(saveId), ".", "%2E") + ".bin";
}

} // namespace

ContentStorage::ContentStorage(std::string root) : _root(std::move(root)) {
    readIndex();
    if (wasResetOnOpen()) {
        log::warning("Resetting the content storage: %s", _openError);
        files::remove(_root);
    }
    // Drops downloads that an earlier run left behind. The counter behind makeIncomingPath starts
    // again at 0, so their names would otherwise be used twice.
    files::remove(incomingDirectory());
    for (const std::string& directory : {filesDirectory(), incomingDirectory(), manifestsDirectory()})
        files::createDirectory(directory);
}

void ContentStorage::readIndex() {
    const std::optional<std::string> text = files::read(indexPath());
    // A missing index is not damage: the files stay, and holds can still take them up by their
    // digests.
    if (!text)
        return;
    std::string error;
    const std::optional<Value> index = json::decode(*text, &error);
    if (!index) {
        _openError = "Its index is damaged: " + error;
        return;
    }
    for (const auto& [path, hash] : index->fields()) {
        if (files::isSafeRelativePath(path))
            _index[path].hash = hash.text();
    }
}

void ContentStorage::saveIndex() {
    if (!_indexChanged)
        return;
    Value index = Value::map();
    for (const auto& [path, stored] : _index)
        index.set(path, stored.hash);
    const FileResult result = files::write(indexPath(), json::encode(index));
    // Stays set after a failed write, so that the next call tries again.
    _indexChanged = !result;
    if (!result)
        log::warning("Cannot save the content index: %s", result.error);
}

std::vector<std::string> ContentStorage::indexedPaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, stored] : _index)
        paths.push_back(path);
    return paths;
}

bool ContentStorage::verify(const std::string& path) {
    const auto found = _index.find(path);
    // A path without an index entry passes, as there is no digest to hold it against.
    if (found == _index.end() || found->second.verified)
        return true;
    if (hashOfFile(pathOf(path)) == found->second.hash) {
        found->second.verified = true;
        return true;
    }
    log::warning("The content file %s is damaged or gone", path);
    files::remove(pathOf(path));
    forget(path);
    return false;
}

bool ContentStorage::holds(const ManifestEntry& entry) {
    // A whole file with an older digest passes verify but not isIndexed, so it is reported as not
    // held and yet stays on disk.
    if (_index.contains(entry.path))
        return verify(entry.path) && isIndexed(entry);
    // Takes up a file that was moved into place but whose index entry was never saved, which
    // spares a second download.
    if (hashOfFile(pathOf(entry.path)) != entry.hash)
        return false;
    _index[entry.path] = {.hash = entry.hash, .verified = true};
    _indexChanged = true;
    return true;
}

bool ContentStorage::isIndexed(const ManifestEntry& entry) const {
    const auto found = _index.find(entry.path);
    return found != _index.end() && found->second.hash == entry.hash;
}

std::string ContentStorage::makeIncomingPath() {
    return incomingDirectory() + "/" + std::to_string(++_incomingCount);
}

ContentStorage::Installation ContentStorage::install(const ManifestEntry& entry, const std::string& incomingPath) {
    if (hashOfFile(incomingPath) != entry.hash) {
        files::remove(incomingPath);
        return Installation::WrongContent;
    }
    const std::string path = pathOf(entry.path);
    if (!files::move(incomingPath, path)) {
        // Its folder is missing, or an earlier version of the content had a folder of its name.
        files::remove(path);
        // The path has a slash even for an entry without a folder, since pathOf puts the files
        // folder before it.
        if (!files::createDirectory(path.substr(0, path.rfind('/'))) || !files::move(incomingPath, path)) {
            files::remove(incomingPath);
            return Installation::CannotWrite;
        }
    }
    _index[entry.path] = {.hash = entry.hash, .verified = true};
    _indexChanged = true;
    return Installation::Done;
}

void ContentStorage::forget(const std::string& path) {
    if (_index.erase(path) > 0)
        _indexChanged = true;
}

void ContentStorage::removeFilesUnless(FunctionRef<bool(const std::string& path)> isWanted) {
    for (const std::string& path : files::listRecursively(filesDirectory())) {
        if (isWanted(path))
            continue;
        forget(path);
        files::remove(pathOf(path));
    }
}

FileResult ContentStorage::saveManifest(const Manifest& manifest) {
    const std::string bytes = manifest.toBinary();
    if (bytes == readSavedManifest(manifest.saveId))
        return {};
    return files::write(manifestsDirectory() + "/" + cacheFileName(manifest.saveId), bytes);
}

std::string ContentStorage::readSavedManifest(std::string_view saveId) const {
    return files::read(manifestsDirectory() + "/" + cacheFileName(saveId)).value_or("");
}

// Reads and hashes the saved manifests one by one. The result has an empty saveId, as the binary
// form does not hold it.
std::optional<Manifest> ContentStorage::findSavedManifest(std::string_view hash) const {
    for (const std::string& name : files::list(manifestsDirectory())) {
        const std::string bytes = files::read(manifestsDirectory() + "/" + name).value_or("");
        if (sha256Hex(bytes) == hash)
            return Manifest::FromBinary(bytes);
    }
    return std::nullopt;
}

void ContentStorage::removeManifestsExcept(const std::vector<std::string>& saveIds) {
    for (const std::string& name : files::list(manifestsDirectory())) {
        // The ids are encoded for the comparison; the names are not decoded. An empty list of ids
        // removes every saved manifest.
        if (std::ranges::none_of(saveIds, [&](const std::string& id) { return cacheFileName(id) == name; }))
            files::remove(manifestsDirectory() + "/" + name);
    }
}

} // namespace veldrane::platform
