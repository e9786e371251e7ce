/*
 * Gives item tests a logged-in client, with helpers for the inventory, pages and taps. The
 * constructor logs in, syncs the player and then initialises the managed scenes, so a test starts
 * from a ready game. push and tap run ten frames after they act, so what a test reads next has had
 * time to settle.
 */
#pragma once

#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/items/catalogue/FavorItem.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

/// A plain player with the sample sheets.
class ItemsFixture : public testing::Test {
protected:
    ItemsFixture() {
        client.server().logIn();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
    }

    // The uid must be in the sheet, since the lookup's result is dereferenced straight away.
    static int idOf(std::string_view uid) { return FavorItem::GetByUID(uid)->id(); }
    static Value stock(std::string_view uid, double count) {
        return {{"EmpireInventory", {{std::to_string(idOf(uid)), {{"item_count", count}}}}}};
    }
    static void own(std::string_view uid, double count) {
        syncRecord("EmpireInventory", std::to_string(idOf(uid)), {{"item_count", count}});
    }

    void settle() { client.frames(10); }
    Ref<UIDocument> push(std::string_view page, Value params = {}) {
        const Ref<UIDocument> document = pushDocument(page, std::move(params));
        settle();
        return document;
    }
    void tap(std::string_view id) {
        screen.tap(id);
        settle();
    }
    bool shows(std::string_view id) { return screen.find(id) && screen.isVisible(id); }

    // Declared before screen, which is built from it; both exist before the constructor body runs.
    TestClient client{{.game = true}};
    Screen screen{client};
};

} // namespace veldrane
