/*
 * Lists a folder's files with their groups, sizes and SHA-256 hashes, and serves both the files
 * and manifests built from that list. The constructor and manifestConfiguration scan the folder;
 * serve builds manifests from the latest scan but reads file bytes from disk at each request. The
 * hash given by manifestConfiguration therefore fits the binary manifest until the next scan.
 * Sheets are decoded when first asked for and kept until a scan drops them.
 */
#include "sandbox/ContentServer.h"

#include "base/Json.h"
#include "platform/device/Digest.h"
#include "platform/storage/Files.h"

namespace veldrane::sandbox {
namespace {

namespace files = platform::files;

const std::string kManifestName = "game.manifest";
constexpr std::uint32_t kManifestVersion = 1;
constexpr std::size_t kHashLength = 64;
constexpr std::string_view kOnDemandFolder = "on_demand/";

// The argument's type fixes the width in the format, lowest byte first: 1 as a 32-bit number gives
// 01 00 00 00.
template <class Integer> std::string littleEndian(Integer number) {
    std::string bytes;
    for (std::size_t i = 0; i < sizeof number; ++i)
        bytes += static_cast<char>(number >> (8 * i));
    return bytes;
}

// The length takes two bytes, so a text may hold at most 65,535 bytes; "ab" becomes 02 00 61 62.
std::string counted(const std::string& text) {
    return littleEndian(static_cast<std::uint16_t>(text.size())) + text;
}

HttpReply bytesReply(std::string bytes) {
    return {.body = std::move(bytes), .contentType = "application/octet-stream"};
}

} // namespace

ContentServer::ContentServer(std::string folder) : _folder(std::move(folder)) {
    _scan();
}

Value ContentServer::manifestConfiguration(const std::string& baseUrl) {
    _scan();
    // The hash covers the binary form, not the JSON one, and must follow the scan. The manifest
    // name is appended to baseUrl as it stands, so baseUrl has to end in a slash.
    const std::string hash = platform::sha256Hex(_binaryManifest());
    const Value manifest{{"url", baseUrl + kManifestName},       {"filename", kManifestName}, {"hash", hash},
                         {"manifest_version", kManifestVersion}, {"hash_strategy", "sha256"}, {"checksumflags", 0},
                         {"bundled_assets_check", false}};
    return {{"base_cdns", Value::list({baseUrl})},
            {"asset_build_id", hash.substr(0, 12)},
            {"cdn_idx", 0},
            {"server_manifests", Value::list({manifest})},
            {"json_manifest_ext", ".json"},
            {"binary_manifest_ext", ".bin"},
            {"patch_manifest_ext", ".patch"}};
}

HttpReply ContentServer::serve(const std::string& path) const {
    if (path == kManifestName + ".json")
        return {.body = _jsonManifest()};
    if (path == kManifestName + ".bin")
        return bytesReply(_binaryManifest());
    if (path == kManifestName + ".bin.patch")
        return bytesReply(_patchManifest());
    // A refused path is not read at all, and ends in the same 404 as a file that cannot be read.
    const auto bytes = files::isSafeRelativePath(path) ? files::read(_folder + "/" + path) : std::nullopt;
    return bytes ? bytesReply(*bytes) : HttpReply{.status = 404};
}

Value ContentServer::sheet(const std::string& name) {
    if (!_sheets[name] && files::isSafeName(name))
        _sheets.set(name,
                    json::decode(files::read(_folder + "/sheets/" + name + ".json").value_or("")).value_or(Value()));
    return _sheets[name];
}

std::vector<std::string> ContentServer::sheetNames() const {
    constexpr std::string_view kExtension = ".json";
    std::vector<std::string> names;
    for (const std::string& file : files::listRecursively(_folder + "/sheets"))
        if (file.ends_with(kExtension))
            names.push_back(file.substr(0, file.size() - kExtension.size()));
    return names;
}

void ContentServer::_scan() {
    _entries.clear();
    _sheets = {};
    // A file that cannot be read is left out of the manifests. The folder name includes its slash,
    // so "on_demand/a.png" is on demand but "on_demand_a.png" is essential.
    for (const std::string& path : files::listRecursively(_folder))
        if (const auto bytes = files::read(_folder + "/" + path))
            _entries.push_back({path, path.starts_with(kOnDemandFolder) ? "on_demand" : "essential", bytes->size(),
                                platform::sha256Hex(*bytes)});
}

std::string ContentServer::_jsonManifest() const {
    Value entries = Value::list();
    for (const Entry& entry : _entries)
        entries.push({{"path", entry.path}, {"group", entry.group}, {"size", entry.size}, {"hash", entry.hash}});
    return json::encode({{"manifest_version", kManifestVersion}, {"hash_strategy", "sha256"}, {"files", entries}});
}

std::string ContentServer::_binaryEntries() const {
    std::string bytes = littleEndian(static_cast<std::uint32_t>(_entries.size()));
    // The hash needs no length, being always 64 characters. A 6-byte path in the group "essential"
    // takes 2 + 6 + 2 + 9 + 8 + 64 = 91 bytes.
    for (const Entry& entry : _entries)
        bytes += counted(entry.path) + counted(entry.group) + littleEndian(entry.size) + entry.hash;
    return bytes;
}

std::string ContentServer::_binaryManifest() const {
    return "VMAN" + littleEndian(kManifestVersion) + _binaryEntries();
}

/// The sandbox keeps no history, so its patch starts from the empty manifest.
std::string ContentServer::_patchManifest() const {
    constexpr std::uint32_t kRemovedPaths = 0;
    return "VMPT" + littleEndian(kManifestVersion) + std::string(kHashLength, '0') + littleEndian(kRemovedPaths) +
           _binaryEntries();
}

} // namespace veldrane::sandbox
