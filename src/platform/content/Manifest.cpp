/*
 * Reads the three forms of a manifest into a list of entries and writes the binary one. Each
 * reader ends in Checked, which refuses a list with an unsound entry or a repeated path. Binary
 * parsing does not stop to report errors: Reader remembers a failure, and its callers ask at the
 * end whether everything was read. What toBinary writes must stay readable by FromBinary, and its
 * bytes must not vary for the same list, because a patch names its base by their digest.
 */
#include "platform/content/Manifest.h"

#include "base/Json.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace veldrane::platform {
namespace {

constexpr std::string_view kBinaryMagic = "VMAN";
constexpr std::string_view kPatchMagic = "VMPT";
constexpr std::string_view kSha256 = "sha256";
constexpr int kVersion = 1;
constexpr std::size_t kHashLength = 64;
constexpr std::size_t kMaxTextLength = std::numeric_limits<std::uint16_t>::max();
/// Far above any real file, and low enough that sums of sizes cannot overflow.
constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 44;

/// Reading past the end gives zeros and marks the reader as failed.
class Reader {
public:
    explicit Reader(std::string_view bytes) : _rest(bytes) {}

    bool hasFailed() const { return _failed; }
    bool hasReadAll() const { return !_failed && _rest.empty(); }

    std::string_view bytes(std::size_t count) {
        // A failure is final and takes nothing. With 3 bytes left, a request for 4 fails, and a
        // later one for 2 gives an empty view as well.
        _failed = _failed || count > _rest.size();
        const std::string_view taken = _rest.substr(0, _failed ? 0 : count);
        _rest.remove_prefix(taken.size());
        return taken;
    }

    template <class Integer> Integer integer() {
        std::uint64_t number = 0;
        int shift = 0;
        // The lowest byte comes first: 02 01 gives 0x02 | 0x01 << 8 = 258. The bytes are read as
        // unsigned because a negative char would set all the higher bits.
        for (const unsigned char byte : bytes(sizeof(Integer))) {
            number |= std::uint64_t{byte} << shift;
            shift += 8;
        }
        return static_cast<Integer>(number);
    }

    std::string text() { return std::string(bytes(integer<std::uint16_t>())); }

    std::vector<ManifestEntry> entries() {
        std::vector<ManifestEntry> list;
        // The count comes from the data, so the loop also ends at the first failed read, and no
        // memory is reserved by the count.
        for (auto count = integer<std::uint32_t>(); count > 0 && !_failed; --count)
            list.push_back({text(), text(), integer<std::uint64_t>(), std::string(bytes(kHashLength))});
        return list;
    }

private:
    std::string_view _rest;
    bool _failed = false;
};

template <class Integer> void appendInteger(std::string& bytes, std::uint64_t number) {
    for (std::size_t i = 0; i < sizeof(Integer); ++i)
        bytes += static_cast<char>(number >> (8 * i));
}

void appendText(std::string& bytes, const std::string& text) {
    appendInteger<std::uint16_t>(bytes, text.size());
    bytes += text;
}

// The text limits are what toBinary can write, as a text's length has 16 bits there. Capital
// digits are refused because hashes are compared as text with lower-case ones.
bool isSound(const ManifestEntry& entry) {
    return files::isSafeRelativePath(entry.path) && entry.path.size() <= kMaxTextLength &&
           entry.group.size() <= kMaxTextLength && entry.size <= kMaxFileSize && entry.hash.size() == kHashLength &&
           entry.hash.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void addOrReplace(std::vector<ManifestEntry>& entries, std::vector<ManifestEntry> changes) {
    std::unordered_map<std::string, std::size_t> positions;
    for (std::size_t i = 0; i < entries.size(); ++i)
        positions.emplace(entries[i].path, i);
    for (ManifestEntry& change : changes) {
        // Replacing in place keeps the order, on which the digest of the binary form depends: [a,
        // b] with changes to b and c becomes [a, new b, c].
        if (const auto known = positions.find(change.path); known != positions.end())
            entries[known->second] = std::move(change);
        else
            entries.push_back(std::move(change));
    }
}

} // namespace

std::optional<Manifest> Manifest::FromBinary(std::string_view bytes, const Header& header) {
    Reader reader(bytes);
    if (reader.bytes(kBinaryMagic.size()) != kBinaryMagic)
        return std::nullopt;
    const int version = reader.integer<std::int32_t>();
    std::vector<ManifestEntry> entries = reader.entries();
    return reader.hasReadAll() ? Checked(std::move(entries), version, kSha256, header) : std::nullopt;
}

std::optional<Manifest> Manifest::FromPatch(std::string_view bytes, BaseFinder findBase, const Header& header) {
    Reader reader(bytes);
    if (reader.bytes(kPatchMagic.size()) != kPatchMagic)
        return std::nullopt;
    const int version = reader.integer<std::int32_t>();
    const std::string_view baseHash = reader.bytes(kHashLength);
    std::unordered_set<std::string> removed;
    for (auto count = reader.integer<std::uint32_t>(); count > 0 && !reader.hasFailed(); --count)
        removed.insert(reader.text());
    std::vector<ManifestEntry> changes = reader.entries();
    // Must come before the hash is used: one cut short is empty, and would pass below for all
    // zeros.
    if (!reader.hasReadAll())
        return std::nullopt;

    const bool startsEmpty = baseHash.find_first_not_of('0') == std::string_view::npos;
    std::optional<Manifest> base = startsEmpty ? Manifest() : findBase(baseHash);
    if (!base)
        return std::nullopt;
    // Removal goes first, so a path that is both removed and changed ends up in the list, behind
    // the base's entries.
    std::erase_if(base->_entries, [&](const ManifestEntry& entry) { return removed.contains(entry.path); });
    addOrReplace(base->_entries, std::move(changes));
    return Checked(std::move(base->_entries), version, kSha256, header);
}

std::optional<Manifest> Manifest::FromJson(std::string_view text, const Header& header) {
    const Value root = json::decode(text).value_or(Value());
    if (!root["files"_k].isList())
        return std::nullopt;
    std::vector<ManifestEntry> entries;
    for (const Value& file : root["files"_k].items()) {
        // A missing size becomes -1, which is 2^64 - 1 when unsigned. That is above kMaxFileSize,
        // so isSound refuses it.
        entries.push_back({.path = file["path"_k].text(),
                           .group = file["group"_k].text(),
                           .size = static_cast<std::uint64_t>(file["size"_k].integer64(-1)),
                           .hash = file["hash"_k].text()});
    }
    return Checked(std::move(entries), root["manifest_version"_k].integer(), root["hash_strategy"_k].text(), header);
}

std::optional<Manifest> Manifest::Checked(std::vector<ManifestEntry> entries, int version,
                                          std::string_view hashStrategy, const Header& header) {
    const ManifestHeaderOverride stated = header.value_or(ManifestHeaderOverride());
    if (stated.manifestVersion.value_or(version) != kVersion ||
        stated.hashStrategy.value_or(std::string(hashStrategy)) != kSha256)
        return std::nullopt;

    // The set holds views into the entries, which must therefore stay unchanged until the test is
    // over.
    std::unordered_set<std::string_view> paths;
    const auto isSoundAndNew = [&](const ManifestEntry& entry) {
        return isSound(entry) && paths.insert(entry.path).second;
    };
    if (!std::ranges::all_of(entries, isSoundAndNew))
        return std::nullopt;
    Manifest manifest;
    manifest._entries = std::move(entries);
    return manifest;
}

std::string Manifest::toBinary() const {
    std::string bytes(kBinaryMagic);
    appendInteger<std::uint32_t>(bytes, kVersion);
    appendInteger<std::uint32_t>(bytes, _entries.size());
    // An entry takes 76 bytes plus its two texts: 2 + 2 for their lengths, 8 for the size and 64
    // for the hash, which needs no length.
    for (const ManifestEntry& entry : _entries) {
        appendText(bytes, entry.path);
        appendText(bytes, entry.group);
        appendInteger<std::uint64_t>(bytes, entry.size);
        bytes += entry.hash;
    }
    return bytes;
}

} // namespace veldrane::platform
