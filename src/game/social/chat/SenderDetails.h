#pragma once

#include "base/Value.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

/// The sender details: one text per sender that travels with each message and room member, made of named parts. The
/// chat server stamps them from the game server's records; a sender cannot write its own.
namespace veldrane::SenderDetails {

/// The names of the parts, in their order: the chat's own, then the game's.
const std::vector<std::string_view>& GetResourceParts();
/// The position of each part, from 0, by part name.
const std::map<std::string_view, std::size_t>& GetKeyedResourceParts();
/// The position of a part, from 0; nothing for a name that is no part.
std::optional<std::size_t> GetKeyedResourcePart(std::string_view part);

/// Joins the values in part order. A separator or escape character inside a value is escaped, so each value comes
/// back as it was put in.
std::string CreateResource(const std::vector<std::string>& values);
/// The value of one part as the text holds it; nothing when the text is too short or the part unknown.
std::optional<std::string> ReadPart(std::string_view resource, std::string_view part);

/// A room member as the game server describes it: `name`, `game_id`, `qd_id`, `image_index`, `vip`, `clan_tag`,
/// `title_id`, `isKing`, `province_id`, `tournament_title_id`, `adornment_index`, `isolation_id`,
/// `ownership_icons`. Missing values take their defaults, the player's own province and isolation group among them.
std::string CreateResourceForMember(const Value& member);

/// One title of the TITLE part: a title and the province where it is held.
struct Title {
    int title_id = 0;
    int province_id = 0;
};
/// Every entry in order; an entry without a province is held in `fallbackProvince`. Nothing for "0" or empty.
std::vector<Title> ParseTitles(std::string_view value, int fallbackProvince);
/// How many entries the part holds, empty ones among them.
int CountTitleEntries(std::string_view value);

enum class RulerIcon { King, Conqueror, Emperor, Duke };
/// The icons whose letter (K, C, E, D) stands anywhere in the ICONS part.
std::set<RulerIcon> ParseIcons(std::string_view value);

/// A number in a part, or nothing.
std::optional<double> NumberOf(const std::optional<std::string>& value);

} // namespace veldrane::SenderDetails
