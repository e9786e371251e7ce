#pragma once

#include "game/military/marches/MarchSendingScene.h"
#include "game/scene/QelvaneScene.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Hero;
class MarchDelegate;
class GameTimer;

namespace platform {
class ZRTimer;
}

/// The full-screen scene "Formation", in which the player assembles one march and sends it. Its delegate decides the
/// kind of march; the document "march_v2.rml" does the choosing. After a send it waits up to 10 s for the server's
/// march result, and once the march is out it takes the player to the world map, following the new march.
class FormationScene final : public QelvaneScene, public CloseOnExitScene, public MarchSendingScene {
public:
    static constexpr std::string_view kName = "Formation";
    static constexpr std::string_view kDocument = "march_v2.rml";
    /// What the server pushes once it knows whether the march left: `sent`, `note`, `army_id` and `army_type`.
    static constexpr std::string_view kMarchResultEvent = "EVENT_MARCH_RESULT";
    static constexpr double kWaitForResult = 10;
    static constexpr double kSpinnerDelay = 2;

    FormationScene();

    /// The registered scene, or a new one that it registers, with the delegate for this opening. Not activated.
    static Ref<FormationScene> LoadFormationScene(Ref<MarchDelegate> delegate);

    void initWithDelegate(Ref<MarchDelegate> delegate) { _delegate = std::move(delegate); }
    const Ref<MarchDelegate>& getDelegate() const { return _delegate; }
    std::optional<std::string> getMarchType() const;
    std::optional<std::string> getFormationType() const;
    const Ref<rml::Document>& getPopup() const { return formation_ui; }
    /// Attack, rally and war marches offer heroes and monsters.
    bool shouldShowHeroMonster() const;
    /// Recomputes the capacity for those heroes; without a list, for the current hero.
    void updateMarchMax(const std::optional<std::vector<Ref<Hero>>>& heroes = {});
    std::optional<double> getMarchMax() const { return marchMax; }
    bool hasTroop(int unitId) const;
    /// The document reports a unit's allocated count; the strip shows or drops the unit's cell.
    void updateSpriteForSlot(const Value& unitId, const Value& count);
    void toggleHero(const std::vector<Ref<Hero>>& heroes, bool state);
    void toggleMonster(const std::optional<std::string>& monsterKey, bool state);
    void initializeComponents();

    void createWaitMarchRTETimer() override;
    void cancelWaitMarchRTETimer() override;
    void premptMarch() override;
    void cancelShowSpinnerTimer();
    void onResponseSendMarch(const Value& result) override;
    void onMarchError(const NetError& error) override;
    /// Leaves for the world map and follows the march.
    void march(int armyId);
    void overrideMarchCallback(std::function<void()> callback) { override_march_callback = std::move(callback); }
    /// From the result that sent the march until the next begin.
    bool hasMarched() const { return _marched; }

    bool onLoad() override;
    void onUnload() override;
    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;
    bool onBackPressed() override;

    Ref<rml::Document> formation_ui;
    Ref<rml::Document> top_nav_bar;

private:
    void onWaitMarchRTEExpired();
    void showError(const Value& description);
    void layOut();
    void placeCamera();

    Ref<MarchDelegate> _delegate;
    Ref<scenegraph::ParticleContext> cxt;
    std::map<int, bool> troopBindings;
    std::string hero_portrait;
    std::optional<double> marchMax;
    std::optional<std::vector<Ref<Hero>>> march_max_heroes;
    Ref<platform::ZRTimer> show_spinner_timer;
    Ref<platform::ZRTimer> wait_march_rte_timer;
    Ref<platform::ZRTimer> fade_timer;
    std::function<void()> override_march_callback;
    double max_camera = 0;
    double min_camera = 0;
    Connection _cityBonusListener;
    Connection _resultObserver;
    bool _marched = false;
    /// A march was sent and its result has not come, whether or not the wait for it has run out.
    bool _awaitingResult = false;
};

} // namespace veldrane
