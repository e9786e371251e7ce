#pragma once

#include "base/math/Color.h"
#include "base/math/Vector.h"
#include "framework/scene/Blinker.h"
#include "framework/scene/SceneManager.h"
#include "game/scene/QelvaneScene.h"
#include "game/world/provinces/realm/ProvinceLocator.h"
#include "platform/app/ZRTimer.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veldrane {

namespace scenegraph {
class CompositeSprite;
class PerspectiveScroller;
class Layer;
class ParticleContext;
class Node;
class SpriteNode;
class TextNode;
} // namespace scenegraph

namespace rml {
class Document;
}

class Province;
class Task;

/// This deployment's settings of the realm overview.
namespace ProvinceSceneVariant {

inline constexpr bool ALLOW_VISIT_OTHER_PROVINCE = true;
inline constexpr bool IS_BACKGROUND_COMPRESSED = false;
inline constexpr bool HIDE_PROVINCE_SEARCH = false;
inline constexpr bool HIDE_NEW_PROVINCE_TEXT = false;
inline constexpr bool HIDE_NEW_ISOLATION_GROUP_TEXT = true;
inline constexpr bool HAS_TEXT_BG = false;
/// The labels hang below the province's art, whose pictures stand 96 high about their place, rather than over its
/// lower half.
inline constexpr double TEXT_BLOCK_OFFSET_Y = -52;
inline constexpr bool SHOW_AGE = false;
inline constexpr bool SHOW_POPULATION = false;

std::vector<Ref<Province>> GetProvinces(int isolationGroupId);
Ref<ProvinceLocator> GetLocator(ProvinceLocator::ProvinceSource provinces, ProvinceLocator::GroupSource groups);
/// The super wonder's effect in this build: none, -1.
int GetSuperWonderFxVariant(scenegraph::ParticleContext& context);
/// Each background tile as this build draws it.
void OnProvinceSceneBackgroundVariant(scenegraph::Node& tile);
/// The art of a wonder by its name record.
std::string GetNonRegularWonderImage(int wonderNameId);
std::string InvaderWonderProvinceArt();

} // namespace ProvinceSceneVariant

/// The realm overview: the provinces of one isolation group as art with labels over an endless background, the
/// player's city marked in its province, and the other groups' provinces or portals. A tap opens a province's enter
/// bar or its info popup.
class ProvinceScene final : public QelvaneScene, public SceneSingleton<ProvinceScene> {
public:
    static constexpr double VIEW_ANGLE = 10;
    static constexpr double kLocatorOrigin = 32767;
    static constexpr double LOAD_AREA_W = 500;
    static constexpr double LOAD_AREA_H = 750;
    static constexpr double UNLOAD_AREA_W = LOAD_AREA_W * 1.5;
    static constexpr double UNLOAD_AREA_H = LOAD_AREA_H * 1.5;
    static constexpr int kBackgroundGrid = 9;
    /// How far the camera goes within a background block before the entries near it are looked at again.
    static constexpr double kReloadStep = (UNLOAD_AREA_W - LOAD_AREA_W) / 2;
    static constexpr double kDetailZoom = 0.95;
    static inline const std::vector<std::string_view> update_data_keys = {"contest_end_time",
                                                                          "king_name",
                                                                          "name",
                                                                          "alliance_name",
                                                                          "alliance_tag",
                                                                          "sovereign_contention_end",
                                                                          "super_title_id",
                                                                          "tournament_title_end_ts",
                                                                          "tournament_title_id",
                                                                          "wonder_name_id",
                                                                          "open_ts",
                                                                          "age_end_ts",
                                                                          "min_stronghold",
                                                                          "max_teleport",
                                                                          "density"};

    /// The view state of one shown province or isolation group.
    struct Entry {
        Ref<Province> province;
        Value group;
        bool loaded = false;
        Ref<scenegraph::Node> node;
        Ref<scenegraph::Node> bigText;
        Ref<scenegraph::Node> smallText;
        Ref<scenegraph::Node> titleIcon;
        /// Behind the labels, only where the build gives them plates.
        Ref<scenegraph::Node> plate;
        bool blinking = false;
        std::string image_name;
        std::string image_name_type;
        std::string alliance_display_string;
        std::string owner_display_string;
        /// The watched fields as the entry was made with them.
        Value watched;

        bool isProvince() const { return bool(province); }
    };

    static std::string_view GetName() { return "Province"; }
    static Ref<ProvinceScene> GetInstance();
    static void onAppForeground();

    ProvinceScene();
    ~ProvinceScene() override;

    bool onLoad() override;
    void onUnload() override;
    SoundEntry getSceneMusic() const override;
    /// Back leads to the world map, as the bar's back button does.
    bool onBackPressed() override;
    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;
    void onDraw(scenegraph::Camera& camera) override;
    void onCursorDown(const input::Cursor& cursor) override;
    void onCursorAdd(const input::Cursor& cursor) override;
    void onCursorRemove(const input::Cursor& cursor) override;
    void onCursorMove(const input::Cursor& cursor) override;
    void onCursorUp(const input::Cursor& cursor) override;
    void onCursorPress(const input::Cursor& cursor) override;
    void onCursorScroll(const input::Cursor& cursor) override;
    void onCursorMagnify(const input::Cursor& cursor) override;

    void setActiveProvinceIsolationGroupId(int groupId);
    int getActiveProvinceIsolationGroupId() const { return active_province_isolation_group_id; }
    std::vector<Ref<Province>> getProvinces() const;
    bool updateSyncedData();
    Entry* getProvinceNodeInfo(int provinceId);
    Entry* getIsolationGroupNodeInfo(int groupId);
    const std::vector<Entry>& provinceEntries() const { return province_info; }
    const std::vector<Entry>& isolationGroupEntries() const { return isolation_group_info; }
    bool isDirty() const { return dirty; }

    // Camera and scrolling.
    Vector3f worldPositionOf(const Entry& entry) const;
    Vector3f getScrollToWorld(PointF scroll) const;
    PointF getWorldToScroll(const Vector3f& world, std::optional<double> zoom = {}) const;
    void scrollToLocation(PointF scroll, bool animate);
    void scrollToObjectPosition(const Vector3f& world, bool animate);
    void scrollToProvince(int provinceId, bool animate);
    double getZoomLevel() const;
    /// Sets up the entries near the camera, and in the task form drops the far ones afterwards.
    void loadVisibleObjects(bool async);
    void unloadInvisibleObjects();

    // Input and documents.
    /// Whether the node stands on screen within that many device points of the tap.
    bool touchedInRadius(const Ref<scenegraph::Node>& node, PointF deviceLocation, double radius) const;
    void moveScreenToCursorLocation(PointF deviceLocation);
    void showInfoPopup(std::optional<int> provinceId, int isolationGroupId, const Entry& entry);
    void showProvinceButton(const Entry& entry);
    void hideButtons();
    const Ref<rml::Document>& enterBar() const { return province_enter; }
    const Ref<rml::Document>& timerBar() const { return timer_bar; }

    /// Applies the animation state of each province whose art has states.
    void updateWonderAnimation();
    /// The state that a province's animated art shows now: normal, contested or protected.
    static std::string_view WonderStateOf(const Province& province);
    /// The emitters of each battle arena's fireworks.
    const std::map<int, std::vector<int>>& fireworks() const { return battle_arena_fx; }

    /// The city marker's place, when it stands.
    std::optional<Vector3f> cityMarkerPosition() const;
    /// Empty until it is placed.
    Ref<scenegraph::Node> cityMarker() const;

private:
    void holdFingers(const input::Cursor& cursor);
    /// One of the scene's bars or popups with these parameters: loaded on first use, told the new ones after.
    const Ref<rml::Document>& withParams(Ref<rml::Document>& document, std::string_view page, const Value& params);
    void resetPerLoad();
    void replaceLocator(const std::vector<Value>& groups);
    void getAllIsoProvinces();
    void getAllIsoGroups();
    void cleanupObjectInfo();
    void resetExtents();
    void setupObjects();
    void cancelLoader();

    // Camera, background, entries.
    /// The locator's place of an entry, around the realm grid's origin.
    RealmPosition gridPositionOf(const Entry& entry) const;
    /// The entry's world position, taking it into the extents of the scroll area.
    Vector3f widenedPositionOf(const Entry& entry);
    Vector3f _getPositionOfEachProvince(const Entry& entry);
    Vector3f _getPositionOfEachIsolationGroup(const Entry& entry);
    /// Above the province, where its title icon stands.
    Vector3f _getPositionOfEachTitle(const Entry& entry) const;
    void setupCamera();
    void _setupScroller();
    void _setupBackgrounds();
    void updateBackground(const Vector3f& camera);
    void _setupInfoNodesPerProvince(Entry& entry);
    void _setupInfoNodesPerIsolationGroup(Entry& entry);
    void unloadObjectInfo(Entry& entry);
    std::string artOf(const Entry& entry) const;
    double textScaleOf(const Entry& entry) const;
    void setupModel(Entry& entry, const std::string& art, double scale);
    void setupTitleIcon(Entry& entry, double scale);
    void _updateLocator();
    void advanceBlink(double dt);
    void runBattleArenaFxTimer(const Entry& entry);
    void updatePlates();
    bool isForeignGroupShown() const;

    // Labels and countdowns.
    void computeDisplayStrings(Entry& entry) const;
    void setupTextNodesPerProvince(Entry& entry);
    void setupTextNodesPerSuperWonder(Entry& entry);
    void setupTextNodesPerIsolationGroup(Entry& entry);
    double _addInfoTextNode(const Ref<scenegraph::Node>& container, bool big, Vector3f offset, const std::string& text,
                            ColorB colour, std::optional<double> ownScale, bool detail, std::optional<int> youAreHere,
                            std::string name = {});
    void _updateYouAreHereText();
    void updateDetailTexts();
    void runSuperWonderCountdownTimer(bool start);
    void updateSuperWonderContestedTime();
    void runBattleArenaCountdownTimer(bool start);
    void updateBattleArenaContestedTime();

    void moveScreenToProvince(const Entry& entry);
    void moveScreenToIsolationGroup(const Entry& entry);
    bool comingSoon(const Entry& entry);
    void positionCoordsBar();

    int active_province_isolation_group_id = 0;
    std::vector<Value> isolation_groups;
    std::vector<Ref<Province>> provinces_from_other_isos;
    std::vector<Entry> province_info;
    std::vector<Entry> isolation_group_info;
    bool dirty = true;
    Ref<ProvinceLocator> locator;

    Ref<rml::Document> province_bar;
    Ref<rml::Document> timer_bar;
    Ref<rml::Document> province_enter;
    Ref<rml::Document> isolation_group_enter;
    Ref<rml::Document> info_popup;

    std::vector<Ref<scenegraph::Layer>> layers;
    Ref<scenegraph::Layer> modelLayer;
    Ref<scenegraph::Layer> plateLayer;
    Ref<scenegraph::Layer> bigTextLayer;
    Ref<scenegraph::Layer> smallTextLayer;

    double margin_x = 170;
    double margin_y = 170;
    double camera_height = 240;
    double touch_radius = 0;
    double province_leftmost = 0;
    double province_rightmost = 0;
    double province_lowermost = 0;
    double province_uppermost = 0;
    Vector3f map_scroll_min;
    Vector3f map_scroll_max;
    Ref<scenegraph::PerspectiveScroller> scroller;
    std::vector<Ref<scenegraph::Node>> backgrounds;
    SizeF background_size;
    std::pair<int, int> current_block{0, 0};
    Ref<Task> async_loader;
    /// Where the entries near the camera were last looked at.
    std::optional<Vector3f> loaded_around;

    Ref<scenegraph::ParticleContext> cxt;
    int super_wonder_fx = -1;
    std::map<int, Ref<scenegraph::CompositeSprite>> wonder_countdown_ani_nodes;
    std::map<int, std::vector<int>> battle_arena_fx;
    std::optional<Blinker> blinker;
    /// Whether the plates were drawn tall, as while details show.
    std::optional<bool> plates_tall;

    bool moveScreenOnCursorUp = false;
    /// The fingers down on the realm and when they last moved, so that a drag goes on through a re-layout, which
    /// builds the scroller anew.
    std::vector<PointF> fingers;
    double fingers_at = 0;
    double blink = 0;
    int blink_direction = 1;
    int current_province_id = 0;
    bool show_detail_info = true;

    struct TextCell {
        int provinceId = 0;
        Ref<scenegraph::TextNode> node;
    };
    std::map<int, Ref<scenegraph::TextNode>> small_text_nodes;
    std::map<scenegraph::Node*, std::vector<int>> node_inserted_small_texts;
    std::map<int, TextCell> ur_here_nodes;
    std::map<scenegraph::Node*, std::vector<int>> node_inserted_ur_here;
    int next_small_text = 1;
    int next_ur_here = 1;
    std::map<int, std::string> superwonder_countdown_text_nodes;
    std::vector<TextCell> battlearena_countdown_text_nodes;
    Ref<ZRTimer> superwonder_timer;
    Ref<ZRTimer> battlearena_timer;
    std::map<int, Ref<ZRTimer>> tournament_title_timer;

    std::vector<Connection> _whileLoaded;
};

} // namespace veldrane
