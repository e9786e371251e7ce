/*
 * Shows the configured games as buttons and turns a click into a launch. The page records itself
 * when it loads, builds one button for each entry of `games` and fills the menu with them. A
 * button's script calls the global `loadGame`, which Register() has to bind beforehand, and that
 * call reaches the page again through the recorded reference.
 */
#include "game/app/flow/GamesLauncher.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/AppDelegate.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "platform/storage/FileManager.h"

namespace veldrane::GamesLauncher {
namespace {

constexpr std::string_view kMenu = "games_menu";

struct Page {
    Weak<DocumentController> page;
};

class LauncherPage final : public DocumentController {
    void onLoad() override {
        // Kept as a weak reference, so the record does not hold a closed page in memory.
        Runtime::get<Page>().page = this;
        list();
    }

    void list() {
        Markup entries;
        for (const auto& [code, title] : ZRConfig::get("games"_k).fields()) {
            const Markup entry = addGame(code, title.text());
            log::info("%s", entry.str());
            entries += entry;
        }
        setMarkup(kMenu, entries);
    }
};

} // namespace

Markup addGame(std::string_view gameCode, std::string_view gameTitle) {
    // The code stays one argument, whatever characters it holds.
    return markup("<button class='demo_container' onclick=\"{}\"><p class='menu_item_text'>{}</p></button>",
                  scriptHandler("loadGame", gameCode), gameTitle);
}

void loadGame(const std::string& game) {
    // Empties the menu so that no second game is picked from it. With the page already gone, the
    // launch simply goes on.
    if (const Ref<DocumentController> page = Runtime::get<Page>().page.lock())
        page->setMarkup(kMenu, Markup());
    // The settings are written before launchGame(), so that what it starts finds the picked code
    // as the deployment.
    ZRConfig::set("deployment"_k, game);
    ZRConfig::set("force_engine_readiness"_k, true);
    // The code names the folder of the game's files, so one that could lead elsewhere starts nothing.
    if (!platform::FileManager::GetInstance().setRootPrefix(game))
        return log::error("The game %s cannot keep its files in a folder of that name", game);
    SelfUpdateUtils::GetInstance().contentEngineReady = true;
    getDelegate().launchGame();
}

void Register() {
    Documents::Register<LauncherPage>(kDocument);
    GlobalFunctions::Register("loadGame", [](std::string game) { loadGame(game); });
}

} // namespace veldrane::GamesLauncher
