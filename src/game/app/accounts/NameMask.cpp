/*
 * Turns a default name, which is a prefix followed by a numeric user id, into an entry of a fixed
 * pool. `mask` passes a name through three checks: the feature is on, the prefix occurs, and what
 * follows it is a number of bounded length. A name that fails one of them comes back as it was.
 * The choice rests on the id and the pool alone, so nothing is stored for each player.
 */
#include "game/app/accounts/NameMask.h"

#include "framework/data/GameFeatureCohort.h"

#include <algorithm>
#include <cctype>

namespace veldrane {
namespace {

constexpr std::string_view kPrefix = "base.";

// Every client must give a user id the same name, so neither the entries nor their order may ever change.
constexpr std::string_view kPool[] = {
    "Aldric77",  "bramble",  "Corvin X", "dustyFox", "Elowen3",  "Fenwick", "gravel88",  "HollyB",   "Ivo the Red",
    "jasper09",  "Kestrel",  "LunaMoth", "Marek 21", "nettle",   "Oswin",   "PipSqueak", "Quillon5", "RavenHeart",
    "sable ",    "Thorne4",  "Ulric",    "VesperK",  "wren22",   "Xander",  "Yarrow",    "Zephyr9",  "AshGrove",
    "birchwood", "Cinder 7", "Dorian",   "emberly",  "Flint42",  "Garnet",  "hazelnut",  "Isolde",   "JunoStar",
    "Kael 3",    "Larkspur", "Milo99",   "NovaLee",  "Orrin",    "Pell ",   "quartz11",  "Rowan",    "Sorrel",
    "Tamsin8",   "Umber",    "Vale",     "Wystan",   "Xyla",     "YuriB",   "Zora 5",    "Aurelio",  "BeckyJ",
    "Caspian",   "Delphine", "Edric12",  "Fable",    "Gideon",   "Harlow",  "ironmoss",  "Jory",     "Kit Kat",
    "Linden",    "Maren",    "Nyx 13",   "Odette",   "Percival", "Quinn",   "Rook55",    "Saffron",  "Tobin",
    "Ursa",      "Vinnie2",  "Willa",    "Xenos",    "Yvaine",   "Zeke 40", "Anselm",    "Bryn",     "Cato",
    "Dax 6",     "Esme",     "Fitz",     "Greer",    "Hugo31",   "Inka",    "Jett",      "Kira ",    "Lowell",
    "Mabry",     "Nell",     "Otto7",    "Posy",     "Quade",    "Remy",    "Silas 10",  "Tully",    "Ulla",
    "Vik",
};

bool isDigits(std::string_view text) {
    return std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::optional<std::size_t> findPrefix(std::string_view name) {
    if (name.size() < kPrefix.size())
        return std::nullopt;
    for (std::size_t at = 0; at + kPrefix.size() <= name.size(); ++at) {
        const bool matches = std::ranges::equal(name.substr(at, kPrefix.size()), kPrefix, [](char a, char b) {
            // Folds only the name's side, so `kPrefix` itself must stay in lower case. The cast
            // matters because `std::tolower` is undefined for negative `char` values.
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
        if (matches)
            return at;
    }
    return std::nullopt;
}

} // namespace

NameMask::NameMask()
    : names(std::begin(kPool), std::end(kPool)), enabled(GameFeatureCohort::isActive("NameMaskFeature")) {}

std::string NameMask::mask(std::string_view name) const {
    if (!enabled)
        return std::string(name);
    const auto at = findPrefix(name);
    if (!at)
        return std::string(name);
    const std::string_view digits = name.substr(*at + kPrefix.size());
    // Eighteen digits stay below 10^18, so neither the sum below nor the added quotient can
    // overflow 64 bits.
    if (!isDigits(digits) || digits.size() > 18)
        return std::string(name);

    std::uint64_t id = 0;
    for (const char digit : digits)
        id = id * 10 + static_cast<std::uint64_t>(digit - '0');
    // User ids go in steps of 2; adding the quotient lets them reach odd and even places alike.
    id += id / names.size();
    // Text in front of the prefix is kept. With the 100 names of the pool, "base.250" gives 250 +
    // 2 = 252, place 52, "Aurelio", while "base.50" gives place 50, "YuriB".
    return std::string(name.substr(0, *at)).append(names[id % names.size()]);
}

} // namespace veldrane
