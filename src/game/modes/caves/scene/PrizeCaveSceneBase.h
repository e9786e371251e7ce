#pragma once

#include "game/scene/MonsterScene.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

namespace platform {
class ZRTimer;
}
namespace rml {
class Document;
class Element;
} // namespace rml
namespace scenegraph {
class AnimatedSprite;
class Layer;
class Sprite;
class SpriteNode;
class TextNode;
} // namespace scenegraph

class PrizeCaveHUDWeapon;
class PrizeCaveMonster;

/// The base of the prize cave scenes, in which the player taps a monster to hit it. Hits are counted in the model at
/// once and reported in batches; between reports each hit plays against a reward that the server handed out ahead.
class PrizeCaveSceneBase : public MonsterScene {
public:
    /// One monster shown, in the order of the monster nodes across all layers.
    struct MonsterState {
        const PrizeCaveMonster* data = nullptr;
        std::string animation = "idle";
        double progress = 1.0;
        /// "left", "right" or "up"; empty without sliding.
        std::string direction;
        /// "left", "right" or "center"; empty without sliding.
        std::string location;
        std::optional<int> set;
        /// The 3D scene's fade after the killing hit.
        std::optional<double> death_fade;
    };

    /// One reward: an item and its amount as the server wrote it, so that a text amount stays text.
    struct Reward {
        std::string uid;
        Value amount;
    };
    using RewardTable = std::vector<Reward>;

    static constexpr double fade_time = 0.3;
    static constexpr double tap_time = 0.3;
    static constexpr double chest_time = 1.0;
    static constexpr double slide_time = 1.5;
    static constexpr double death_time = 0.5;
    static constexpr double walk_time = 0.3;
    static constexpr double walk_delay = 0.0;
    static constexpr double vignette_time = 1.5;
    static constexpr double hit_text_time = 0.8;
    /// An energy text starts this high above the play area's centre and rises this far, both times the texture scale.
    static constexpr double hit_text_offset = 70;
    static constexpr double hit_text_slide = 150;
    static constexpr double monster_text_time = 0.6;
    static constexpr double delay_spinner = 1.0;
    static constexpr double default_autoplay_tap_time = 0.3;
    static constexpr int kMaxRewardsShown = 20;
    static constexpr std::string_view kHighRollerPrefix = "hr_";

    explicit PrizeCaveSceneBase(std::string name);

    bool onLoad() override;
    void onUpdate(double dt) override;
    void onUnload() override;
    void onBeginScene() override;
    void onEndScene() override;
    bool onBackPressed() override;
    bool onClaimCursor(const input::Cursor& cursor) override;
    void onCursorDown(const input::Cursor& cursor) override;

    // For the documents, which get the scene as their parameter `scene`.
    void leaveScene();
    void toggleAutoplay();
    void onChestFinished(const std::vector<Reward>& won);
    void switchDungeonMode();
    void onThemeEnded();
    void updateTheme();
    void setMonsterText(const std::string& text = {}, bool pulsing = false, std::optional<ColorB> color = {});

    // From the model.
    void loadCaveData(std::optional<int> caveId, const Value& reply);
    void loadData(const Value& reply) { loadCaveData(cave_id, reply); }

    // For the tutorial.
    std::vector<Ref<rml::Document>> getDocs() const;
    bool inInAction() const { return walking || hitting; }

    virtual bool blockTap();
    void onTap();
    bool showingHit() const;
    bool showingChest() const { return chest.has_value() || chest_wall; }
    bool isMidHit() const;
    bool isAutoplayActive() const { return bool(autoplay_timer); }
    static bool isAutoplayAvailable();

    Ref<scenegraph::Layer> getMonsterLayer() const;
    virtual Ref<scenegraph::Node> getMonsterSceneNode(const Ref<scenegraph::Layer>& layer = {}) const;
    MonsterState* getMonsterState();
    Ref<scenegraph::SpriteNode> getHitSpriteNode() const;
    Ref<scenegraph::AnimatedSprite> getHitSprite() const;

    void closeTopSection();
    void closeBotSection();
    void closeChestWall();
    void cancelTapTimer();
    void cancelAutoplay();
    void cancelDamageTimer();
    void cancelDelayTimer();
    void cancelChestTimer();
    void cancelDeathTimer();
    void cancelSpinnerTimer();

    // Class-level display helpers.
    static void PlayAttackSound();
    static std::string GetImageSetName(const std::string& name, std::optional<int> set);
    static void HideChestPile(const Ref<scenegraph::Layer>& layer);
    static void InitMonsterLighting(const Ref<scenegraph::Node>& actor);
    static std::string GetMonsterHitSpriteName(const PrizeCaveMonster& monster);
    static Ref<scenegraph::Sprite> GetMonsterSprite(const Ref<scenegraph::Node>& monsterNode);
    static Ref<scenegraph::Node> GetMonster3DSprite(const Ref<scenegraph::Node>& monsterNode);
    static void Set3DSpriteAlpha(const Ref<scenegraph::Node>& actor, double alpha);
    static void Set3DSpriteAnimation(const Ref<scenegraph::Node>& actor, std::string_view state, bool loop);
    static std::string GetHighRollerPrefix();
    /// Also reaches 3D monsters, which carry their colour themselves.
    static void setNodeAlpha(const Ref<scenegraph::Node>& node, double alpha);

    /// The nodes held by the HUD layer and the monster layers, for a watch that nothing piles up.
    std::size_t countNodes() const;

    // What the documents and the tests read.
    std::optional<int> cave_id;
    bool cave_changed = false;
    std::string monster_uid;
    std::optional<int> health;
    int monster_number = 0;
    int monster_count = 0;
    bool go_to_next_monster = false;
    bool go_to_next_run = false;
    std::optional<double> delay_time;
    bool hitting = false;
    bool flushing = false;
    bool flushing_hit = false;
    /// The call delay and the spinner delay of a flush asked for while another was under way.
    std::optional<std::pair<std::optional<double>, std::optional<double>>> flush_queued;

    /// The mode of the last reply that the open scene took.
    std::optional<int> mode_shown;
    std::optional<RewardTable> reward;
    std::optional<std::vector<RewardTable>> rewards;
    int reward_index = 0;
    std::optional<std::string> chest;
    bool chest_wall = false;
    Value chest_wall_count;
    Value chest_wall_rewards;
    Value obfuscated_seeds;
    Value picked_chests;
    Value hits;

    int event_id = 0;
    int event_type = 0;
    bool event_ended = false;
    Ref<rml::Document> themePopup;

    Ref<rml::Document> top_section;
    Ref<rml::Document> bot_section;
    Ref<rml::Document> chest_wall_section;

    bool walking = false;
    int walkingSteps = 0;
    double walkingDelay = 0;
    int bg_focus_offset = 0;

    std::vector<Ref<scenegraph::Layer>> monsterLayers;
    std::vector<MonsterState> monsterStates;
    Ref<PrizeCaveHUDWeapon> HUDWeapon;

protected:
    virtual void addWeaponToHUD();
    void callFlushCave(std::optional<double> callDelay, std::optional<double> spinnerDelay);
    void sendFlushCave();
    void onFlushReply(bool success);
    virtual void startTap();
    void processCachedHit();
    virtual void startHit();
    virtual void startDamage();
    virtual void startMonsterAnimation(std::string_view state, bool loop);
    void endTap();
    void tryShowReward();
    void endDamage();
    void showReward();
    void endDeath();
    virtual void showChest();
    void showChestWall();
    void updateChestWallState(bool on);
    void endHit();
    void addReward(const RewardTable& reward);
    void updateHitTextNodes(double dt);
    void checkMonsterText();
    virtual void startMonster();
    virtual void showMonster();
    void checkTheme();
    void updateCave();
    void updateRunBar();
    void updateHealthBar();
    void setupAutoplay();
    void updateAutoplayUI(bool on);
    void showFlushSpinner();
    void hideFlushSpinner();
    void onEventUpdate(const Value& notification);
    /// The reward of the coming hit, from the list, once the last one has been shown.
    void nextReward();

    // The monster and its tunnel.
    void setVignetteTexture();
    void addVignette();
    virtual void changeBackgroundTexture();
    void setBackgroundTexture(const Ref<scenegraph::Sprite>& sprite);
    void setBackgroundMask(const Ref<scenegraph::Node>& maskNode);
    virtual void updateBackground(double dt);
    virtual void resizeBackgroundNodes(double scale);
    virtual void resizeMonsterToBackground();
    virtual void updateMonster(double dt);
    virtual void updateWalk(double dt);
    void updateVignette(double dt);
    void updateMonsterText(double dt);
    double getBaseScale() const;
    /// Drops the monster nodes of earlier hits that have faded out and slid away, with their states, so that a
    /// monster hit hundreds of times holds no more nodes than one hit a few times.
    void dropSpentMonsters();

    /// Measures of the play area, fixed when the first scene is set up.
    struct Measures {
        double S = 1;
        double W = 0;
        double H = 0;
        double pc_center = 0;
        double pc_width = 0;
        double pc_height = 0;
        double monster_scale = 1;
        double hit_scale = 1;
        double chest_pile_scale = 1;
        double monster_offset = 0;
        double cave_offset = 0;
        double monster_text_offset = 0;
        double chest_pile_offset = 0;
        double walk_height = 0;
        int walk_steps = 3;
        double background_ratio = 1;
        double background_scale = 1;
        int bg_focus_index = 2;
        int bg_pieces = 5;
        double bg_scale_threshold = 2.1;
        int bg_focus_index_change = 2;
        double reward_height = 92;
        double text_offset_x_ratio = -0.032;
    };
    static const Measures& measures();

    Ref<scenegraph::Layer> hudLayer;
    std::vector<Ref<scenegraph::Layer>> backgroundLayers;
    std::vector<Ref<scenegraph::TextNode>> hitTextNodes;
    std::vector<Ref<scenegraph::SpriteNode>> vignettes;
    bool showing_vignette = false;
    Ref<scenegraph::TextNode> monsterText;
    bool showingMonsterText = false;
    bool pulsingMonsterText = false;

    Ref<platform::ZRTimer> tap_timer;
    Ref<platform::ZRTimer> delay_timer;
    Ref<platform::ZRTimer> spinner_timer;
    Ref<platform::ZRTimer> chest_timer;
    Ref<platform::ZRTimer> death_timer;
    Ref<platform::ZRTimer> damage_timer;
    Ref<platform::ZRTimer> autoplay_timer;

private:
    /// A one-shot timer kept in the field, which does nothing once the scene is gone.
    void oneShot(Ref<platform::ZRTimer> PrizeCaveSceneBase::* field, double seconds,
                 void (PrizeCaveSceneBase::*step)());
    void cancel(Ref<platform::ZRTimer> PrizeCaveSceneBase::* field);
    void loadDocuments();

    Connection _eventStatusObserver;
};

} // namespace veldrane
