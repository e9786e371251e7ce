/*
 * Checks how SceneManager creates, activates, announces and closes scenes, with the managed scene
 * Home, named City, as the usual destination. The fixture registers Home before it initializes the
 * managed scenes, so a test starts with a Home instance that is not yet active. The tests switch
 * scenes by name or by object, run a frame where a scene's callbacks are needed, and compare the
 * journal, whose order shows the order of the announcements.
 */
#include "SceneTestFixture.h"
#include "base/Errors.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/SceneDirector.h"

namespace veldrane {
namespace {

struct Home final : SceneBase, SceneSingleton<Home> {
    static constexpr std::string_view GetName() { return "City"; }
    Home() : SceneBase(std::string(GetName())) {}
    bool isIdling() const override { return idle; }
    void onCursorPress(const input::Cursor&) override { ++presses; }

    bool idle = true;
    int presses = 0;
};

struct Visit final : SceneBase, CloseOnExitScene {
    Visit() : SceneBase("Visit") {}
    void onUpdate(double) override {
        SceneManager::GetInstance().setActiveScene("City", true);
        // Runs after the switch to City, so the manager has to keep this scene alive until its
        // callback has returned.
        ++updates;
    }

    int updates = 0;
};

// Shares its name with Home but is another class, which registration has to refuse.
struct Impostor final : SceneBase, SceneSingleton<Impostor> {
    static constexpr std::string_view GetName() { return "City"; }
    Impostor() : SceneBase(std::string(GetName())) {}
};

class SceneManagerTest : public SceneTestFixture {
protected:
    SceneManagerTest() {
        SceneManager::RegisterManagedScene<Home>();
        manager().initializeManagedScenes();
    }
};

TEST_F(SceneManagerTest, TheDefaultSceneActivatesAndAnnouncesIt) {
    EXPECT_THROW(SceneManager::ShowDefaultScene(), ScriptError);
    EXPECT_THROW(SceneManager::SetDefaultSceneName(""), ScriptError);
    SceneManager::SetDefaultSceneName("City");
    EXPECT_THROW(SceneManager::SetDefaultSceneName("Field"), ScriptError);

    journalDiagnostics();
    journalNotification("scene.onBeginScene", "scene_name");
    journalNotification(SceneManager::kSceneChanged, "scene_name");
    const Connection begins =
        manager().addBeginSceneCallback([&](const std::string& name) { journal.push_back(name); });
    EXPECT_EQ(SceneManager::ShowAnyScene(), Home::GetInstance());
    // The begin callback runs before the notification of the same event, and the scene change is
    // announced last, when tag, health and history are done.
    EXPECT_EQ(takeJournal(), (Lines{"track City", "City", "tag City", "scene.onBeginScene City", "health >City",
                                    "history setScene:City", "scene_manager_scene_changed City"}));

    client.expectLog("SceneManager cannot set active scene: invalid scene name 'Nowhere'");
    EXPECT_FALSE(manager().setActiveScene("Nowhere"));
    // City is active already, so it is returned without a second round of announcements. The
    // failed request for Nowhere left it in place.
    EXPECT_EQ(SceneManager::ShowAnyScene(), Home::GetInstance());
    EXPECT_EQ(takeJournal(), Lines{});
}

TEST_F(SceneManagerTest, IdlesOnlyOnAnIdleDefaultSceneOrOnNone) {
    SceneManager::SetDefaultSceneName("City");
    EXPECT_TRUE(SceneManager::IdlingOnDefaultOrInactive());
    SceneManager::ShowDefaultScene();
    EXPECT_TRUE(SceneManager::IdlingOnDefaultOrInactive());
    Home::GetInstance()->idle = false;
    EXPECT_FALSE(SceneManager::IdlingOnDefaultOrInactive());
    // With Home idle again, the active Field is the only reason left for the answer to be false.
    Home::GetInstance()->idle = true;
    manager().setActiveScene(addScene("Field"));
    EXPECT_FALSE(SceneManager::IdlingOnDefaultOrInactive());
}

TEST_F(SceneManagerTest, KeepsOneInstanceOfEachManagedClass) {
    // Holding the first instance keeps its address in use, so the comparison after the reset
    // cannot be upset by a new object at the same place.
    const Ref<Home> first = Home::GetInstance();
    SceneManager::RegisterManagedScene<Home>();
    client.expectLog("a different class of the same name is already registered");
    SceneManager::RegisterManagedScene<Impostor>();
    manager().initializeManagedScenes();
    EXPECT_EQ(manager().getScene("City"), first);

    manager().resetManagedScene(*first);
    EXPECT_NE(Home::GetInstance(), first);
    EXPECT_EQ(manager().getScene("City"), Home::GetInstance());

    manager().cleanupManagedScenes();
    EXPECT_FALSE(manager().getScene("City"));
    EXPECT_FALSE(Home::GetInstance());
    EXPECT_TRUE(client.logged("Did you remember to call RegisterManagedScene()?"));
}

TEST_F(SceneManagerTest, ASceneMayCloseItselfFromItsOwnCallback) {
    journalNotification(SceneBase::kUnloadNotification, "scene_name");
    // Only a weak reference is kept: a Ref held here would keep the scene alive, and expired()
    // would stay false.
    const Weak<Visit> visit = addScene<Visit>();
    manager().setActiveScene("Visit", true);
    // Asking for the scene that is already active must not close it, although Visit closes on
    // exit.
    manager().setActiveScene("Visit", true);
    EXPECT_EQ(activeName(), "Visit");

    client.frame();
    EXPECT_EQ(activeName(), "City");
    // A single line: the scene is unloaded once, however the closing was asked for.
    EXPECT_EQ(takeJournal(), Lines{"scene.unload Visit"});
    EXPECT_TRUE(visit.expired());
}

TEST_F(SceneManagerTest, OnlyTheActiveSceneRaisesEventsThoughChildrenRun) {
    int updates = 0;
    const Connection listening = manager().addSceneUpdateCallback([&](double) { ++updates; });
    journalNotification(scenegraph::Scene::kBeginSceneNotification, "scene_name");
    const auto child = make<SceneBase>("Overlay");
    Home::GetInstance()->addChildScene(child);
    manager().setActiveScene("City");
    client.frame();
    EXPECT_TRUE(child->isActive());
    // The child is active in the same frame, but it raises no update event and no begin
    // notification of its own.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(takeJournal(), Lines{"scene.onBeginScene City"});

    input::Input::GetInstance().tap({100, 100});
    EXPECT_EQ(Home::GetInstance()->presses, 1);
}

TEST_F(SceneManagerTest, AnnouncesEachDocumentBeforeItLoads) {
    client.writeContent("note.rml", "<rml><body/></rml>");
    manager().setActiveScene("City");
    const Connection listening = manager().addDocumentPreLoadCallback([&](const std::string& name) {
        // Counts the documents at the moment of the call. The results 0 and 1 show that the new
        // document has not joined the context yet, whether the load starts from the context or
        // from a scene.
        journal.push_back(name + " over " + std::to_string(manager().getUIContext()->GetNumDocuments()));
    });
    EXPECT_TRUE(manager().getUIContext().loadDocument("note.rml"));
    EXPECT_TRUE(Home::GetInstance()->loadDocument("note.rml"));
    EXPECT_EQ(journal, (Lines{"note.rml over 0", "note.rml over 1"}));
}

TEST_F(SceneManagerTest, ReachesScenesThatOnlyTheEngineKnows) {
    const auto bare = make<scenegraph::Scene>("Bare");
    // Goes past the manager: setActiveScene still finds the scene by name and answers with an
    // object that wraps this same one.
    scenegraph::SceneDirector::GetInstance().addScene(bare);
    EXPECT_EQ(manager().setActiveScene("Bare")->getZRObj(), bare);
    manager().removeScene(manager().getScene("Bare"));
    // Removing the wrapper does not deactivate the scene underneath.
    EXPECT_EQ(activeName(), "Bare");
}

} // namespace
} // namespace veldrane
