#pragma once

#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/requests/BulkUpdate.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/settings/AppSettings.h"
#include "framework/settings/FileCache.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/devtools/sandbox/SandboxDemoWorldController.h"
#include "game/devtools/testing/TestMenu.h"
#include "game/events/quests/EventQuestLevel.h"
#include "game/events/quests/UserEventQuest.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/military/heroes/Hero.h"
#include "game/military/troops/Unit.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/store/PromotionController.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/world/WorldScene.h"
#include "platform/app/Application.h"
#include "platform/app/EngineSettings.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/TranslationEngine.h"
#include "platform/devtools/DeveloperConsole.h"
#include "platform/gfx/Alert.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veldrane {

inline constexpr std::string_view kConsole = "debug_console.rml";

/// A developer's client: the commands on, and a kingdom that answers their requests.
struct DeveloperJourney {
    DeveloperJourney() : journey({"-udebug_commands=true"}) { journey.sandbox.developerRequests(true); }

    /// The developer key (F2) shows the console, or hides it.
    void pressConsoleKey() {
        platform::DeveloperConsole::GetInstance().toggle();
        journey.client.frames(2);
    }

    /// Types a line into the open console and runs it with its Run button.
    void run(const std::string& line) {
        journey.screen.type("command", line);
        journey.screen.tap("run");
        journey.client.frames(2);
    }

    /// Opens the console if it is closed, and runs one line.
    void command(const std::string& line) {
        if (!journey.screen.isOpen(kConsole))
            pressConsoleKey();
        run(line);
    }

    Journey journey;
};

/// Whether the element is there and reads so.
inline bool reads(const Screen& screen, std::string_view id, std::string_view text) {
    return screen.find(id) && screen.text(id) == text;
}

inline double food() {
    return City::current()->getResourceByUID("cur_food");
}

/// Whether the city holds no more food than it had at `since`, give or take what its farms made since then.
inline bool noFoodGrantedSince(double before, double since) {
    const double made = std::ceil(City::current()->getIncome("food") * (serverTime() - since) / 3600) + 1;
    return food() <= before + made;
}

/// A port of this machine that is taken and never listened at: a connection to it is refused at once.
class RefusingPort {
public:
    /// A listening port takes the connection and then never says a word.
    explicit RefusingPort(bool listening = false) : _socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no port to refuse at";
        if (listening && ::listen(_socket, 4) != 0)
            ADD_FAILURE() << "no port to listen at";
        _port = ntohs(address.sin_port);
    }
    RefusingPort(const RefusingPort&) = delete;
    ~RefusingPort() { ::close(_socket); }
    int port() const { return _port; }

private:
    int _socket;
    int _port = 0;
};

} // namespace veldrane
