#pragma once

#include "sandbox/game/Rules.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// What the alliance rules share with the rules of wars, gifts and territory.
namespace veldrane::sandbox::Alliances {

/// The kinds of work that a member may ask its alliance to help with, numbered as the client numbers them.
constexpr int kBuildingHelp = 1;
constexpr int kResearchHelp = 2;
constexpr int kHospitalHelp = 4;

/// The topic on which an alliance's members hear its events.
std::string topicOf(const Value& allianceId);
/// A value of the alliance sheet constants.
Value constant(Call& call, const std::string& key);
/// The alliance of a player, or absent.
Value allianceOf(Call& call, int userId);
Value memberOf(Call& call, const Value& alliance, int userId);
/// The name under which the alliance's chat bot speaks, and the message its room greets with.
std::string chatbotNameOf(const Value& alliance);
std::string welcomeMessageOf(const Value& alliance);
std::vector<Value> membersOf(Call& call, const Value& alliance);
/// Calls `apply` with each member of the alliance that is a player of the kingdom.
void eachMember(Call& call, const Value& alliance, const std::function<void(Player&)>& apply);
/// Every member of the alliance holds the record as one of its own, of that class and key; an absent record is taken
/// from each of them.
void sendToMembers(Call& call, const Value& alliance, Key classKey, Key recordKey, const Value& record);
Value empireOf(Call& call, int userId);
std::string nameOf(Call& call, int userId);
/// The alliance's province, whose bonuses scale what a donation to its research pays: its leader's home.
int provinceOf(Call& call, const Value& alliance);
/// Whether members of a rank may do what the rank sheet's column of that name allows.
bool rankAllows(Call& call, int rank, const std::string& column);
/// The player, whether it is the caller or another; absent when the kingdom has no such player.
Player* playerOf(Call& call, int userId);
/// Takes one help's worth of seconds off the player's own running job of that kind and item, as the tutorial gives it
/// for free, with or without an alliance. False when no such job runs.
bool giveFreeHelp(Call& call, int helpType, const std::string& itemId);
/// A bot asks its alliance for help with the work of that kind and item that it has just begun, as a player does from
/// its timer: nothing without an alliance, or when the work ended at once.
void askAllianceToHelp(Call& call, int helpType, int itemId);
/// Files each of the player's open helps under its job's present end, and ends those whose jobs are over: to follow
/// whatever shortened or ended a job.
void settleOwnHelps(Call& call);
void tellPlayer(Call& call, int userId, const std::string& event, const Value& payload);
/// The name and tag that a player founds or renames an alliance with, each within its bound, the tag in upper case,
/// refused when another alliance than `except` has either, whatever their case: the pair to store.
std::pair<std::string, std::string> freeIdentity(Call& call, std::string_view name, std::string_view tag,
                                                 const Value& except);
/// The call's player joins the alliance at the lowest rank, unless it is in one already or the alliance is full.
void joinAsMember(Call& call, const Value& alliance);
/// Forgets every invitation to the player, who has just joined an alliance, and clears its count of them.
void dropInvitesTo(Call& call, int userId);
/// The group of alliances that the alliance is in, or absent.
Value groupOf(Call& call, const Value& alliance);
/// The alliances of a group, the owner's first.
std::vector<Value> groupAlliancesOf(Call& call, const Value& group);
/// Gives every member of the alliance the records of its group, as a player who has just joined needs them.
void shareGroupWith(Call& call, const Value& alliance);
void takeGroupFrom(Call& call, const Value& alliance, Player& player);
/// Gives a player who has just joined the alliance its battle marks and territory buildings, or takes them from
/// one who has left.
void shareMarksWith(Call& call, const Value& alliance, Player& player, bool joined);
void shareTerritoryWith(Call& call, const Value& alliance, Player& player, bool joined);
/// The same for the records of the alliance's research.
void shareResearchWith(Call& call, const Value& alliance, Player& player, bool joined);
/// The level of one of the alliance's researches that is reached, less the one under way.
int completedResearchLevel(const Value& record);
/// Takes that many seconds off the running upgrade of one of the player's alliance's researches, which ends at once
/// when they cover the rest.
void speedUpAllianceResearch(Call& call, int researchId, double seconds);
/// A player who leaves the alliance takes no further part in its gathering rallies: a rally that it leads ends, and
/// its place in another is cleared for every member to see while its march turns home.
void leaveRallies(Call& call, const Value& alliance);
/// The places of a defence are the reinforcements of the city that a rally is after: the defending alliance hears of
/// each reinforcement that sets out for the city or stands in it, and of each that turns away or, `gone`, is no more.
void tellDefences(Kingdom& kingdom, Player& owner, const Value& march, double now, bool gone = false);

} // namespace veldrane::sandbox::Alliances
