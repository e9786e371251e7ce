/*
 * Registers the cave's documents and holds the code of three small notices itself. A notice sets
 * what text it needs, waits for its button, closes, and then has the scene go on: by leaving, by
 * updating its theme, or by handling the theme's end.
 */
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/screens/PrizeCavePanels.h"

#include <functional>

namespace veldrane {
namespace {

Ref<PrizeCaveSceneBase> sceneOf(const DocumentController& page) {
    return page.param("scene").as<PrizeCaveSceneBase>();
}

/// A notice with one button, after which the scene goes on by `next`.
void notice(DocumentController& page, std::function<void(PrizeCaveSceneBase&)> next) {
    // The handler copies next because the click comes after notice has returned, but it holds page
    // by reference, so page must outlive it. The scene is fetched before the page closes, and page
    // is not touched afterwards.
    page.onClick("ok_btn", [&page, next] {
        const Ref<PrizeCaveSceneBase> scene = sceneOf(page);
        page.close();
        if (scene)
            next(*scene);
    });
}

} // namespace

namespace PrizeCavePanels {

// A new panel needs a declaration here and a call in Register.
void RegisterTopPanel();
void RegisterAttackPanel();
void RegisterChestPopup();
void RegisterChestWall();
void RegisterRoot();

void Register() {
    RegisterTopPanel();
    RegisterAttackPanel();
    RegisterChestPopup();
    RegisterChestWall();
    RegisterRoot();
    Documents::Register("prize_cave_force_leave_popup.rml", [](DocumentController& page) {
        // Without a title parameter the document keeps the title it has.
        if (page.param("title").isPresent())
            page.setText("title", page.param("title"));
        page.setText("description", page.param("description"));
        notice(page, [](PrizeCaveSceneBase& scene) { scene.leaveScene(); });
    });
    Documents::Register("prize_cave_theme_switch_popup.rml", [](DocumentController& page) {
        const Ref<PrizeCaveSceneBase> scene = sceneOf(page);
        // Without a scene, a cave id or a record, the cave's name in the text is empty.
        const PrizeCave* cave = scene && scene->cave_id ? PrizeCave::Get(*scene->cave_id) : nullptr;
        page.setLocalizedText("description", "prize_cave_theme_switch_body",
                              {{"cave", cave ? localize(cave->display_name()) : std::string()}});
        notice(page, [](PrizeCaveSceneBase& owner) { owner.updateTheme(); });
    });
    Documents::Register("prize_cave_theme_end_popup.rml", [](DocumentController& page) {
        notice(page, [](PrizeCaveSceneBase& scene) { scene.onThemeEnded(); });
    });
}

} // namespace PrizeCavePanels

} // namespace veldrane
