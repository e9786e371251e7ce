#pragma once

#include "base/Ref.h"
#include "game/world/TileLocation.h"

#include <optional>
#include <string>
#include <string_view>

/// What players do with each other, as the journeys do it through the screens: they find each other on the map, found
/// and join alliances, speak in its chat, write letters, ask for help and raid. Each waits for its outcome, for at
/// most a minute of real time, and says whether it came.
namespace veldrane {

class Journey;
class SandboxProcess;
class Screen;
class TestClient;
class UlvMsgCellData;
struct MailMessage;

/// Whether the element is there and shows, soon.
[[nodiscard]] bool showsSoon(TestClient& client, const Screen& screen, const std::string& id);

/// Where the current player's city stands.
TileLocation cityPlace();
/// Opens the world map from the HUD unless it shows, looks over to the place, and waits until the tile there shows a
/// city of that owner.
[[nodiscard]] bool seesCityOnTheMap(Journey& journey, const TileLocation& place, std::int64_t owner);

/// Founds an alliance from the alliance screen of a player who has none.
[[nodiscard]] bool foundAlliance(TestClient& client, Screen& screen, const std::string& name, const std::string& tag);
/// Joins one by its tag from the same screen.
[[nodiscard]] bool joinAllianceByTag(TestClient& client, Screen& screen, const std::string& tag);

/// Opens the chat scene on a tab ("kingdom", "alliance") once the chat has its rooms.
[[nodiscard]] bool openChatTab(TestClient& client, Screen& screen, const std::string& tab);
/// Types into the open room and sends.
void say(TestClient& client, Screen& screen, std::string_view text);
/// The row that shows a message with that body in the tab's list; empty when there is none.
Ref<UlvMsgCellData> chatRowSaying(std::string_view tab, std::string_view body);
/// Whether the alliance's room holds a message with that body.
bool allianceRoomHas(std::string_view body);

/// Opens the mail screen from the HUD and waits for its inbox.
[[nodiscard]] bool openInbox(TestClient& client);
/// Writes from the open mail screen as a player does, and sends once the name is confirmed.
[[nodiscard]] bool writeLetter(TestClient& client, Screen& screen, const std::string& to, const std::string& subject,
                               std::string_view body = "Shall we trade grain for iron?");
/// Opens the mail screen on the reports mailbox, waits for a report whose row reads `rowText` among its words, taps
/// the row and waits until the report's document opens. Fails the test with what it saw when any of that does not
/// come.
[[nodiscard]] bool openReport(TestClient& client, Screen& screen, std::string_view rowText,
                              const std::string& document);
/// The first message of the open mailbox.
std::optional<MailMessage> newestMail();
/// The newest message of the open mailbox with that subject. A letter that came within the same second as another
/// shows below it when its id is the lower one, as it is beside the kingdom's welcome letter, whose id belongs to a
/// series far above the letters': a letter that is awaited is looked for among them all, not only first.
std::optional<MailMessage> mailSubjected(std::string_view subject);

/// Moves the player's first start back past the new player's shield, so that another player's raid may fall on it,
/// or, with `shielded`, to now again. While a shield is so lifted the bots act on no player, so that what befalls the
/// player is the test's doing.
void setNewPlayerShield(SandboxProcess& sandbox, std::int64_t userId, bool shielded);
/// Waits until the observer's world map shows the city at that place with a shield over it, or bare when not
/// `shielded`, opening the map and looking over there when the tile is not drawn. The kingdom tells the map of a
/// lifted or restored shield on a later turn of the city's owner, so a journey that acts on the city through the map
/// waits for this after `setNewPlayerShield`: the map offers no attack, scout or rally on a city that it shows
/// shielded.
[[nodiscard]] bool mapShowsShield(Journey& observer, const TileLocation& city, bool shielded);
/// Sends all the player's troops of the first kind at that tile through the formation screen, as an attack, without a
/// hero. Answers how many were sent, or 0 when the screen did not let them go.
double sendRaidFromTheFormation(Journey& journey, const TileLocation& target);
/// Waits until the world map follows one of the player's marches.
[[nodiscard]] bool followsAMarch(TestClient& client);

/// Starts the upgrade of an idle building and answers its slot, or 0.
int startUpgrade(TestClient& client);

} // namespace veldrane
