#pragma once

#include "base/Signal.h"
#include "game/skills/hero/HeroSkillPages.h"

#include <functional>
#include <map>
#include <optional>

namespace veldrane {

class HeroSkillSceneController;
class Watcher;
namespace rml {
class Document;
class Element;
} // namespace rml

/// This deployment's settings of the hero skill header.
namespace HeroSkillHeaderVariant {
inline constexpr std::string_view HEADER_RML = "hero_skill_header.rml";

/// The settings that this build keeps at the values given here.
struct Settings {
    /// Whether the frame of the type tabs shows; the tabs themselves follow the visible types either way.
    bool SHOW_TABS = false;
};
Settings& settings();
/// Whether the skill purchase view is pushed as a page rather than opened as a modal.
inline constexpr bool PUSH_POPUP = false;
/// While "MultiHeroFeature" is off.
bool SHOW_XP();
/// While "MultiHeroFeature" is on.
bool should_show_cell();
/// 100 for the hero cell, and 50 more for the preset bar once a skill preset slot is unlocked.
double get_cell_height();
inline constexpr bool show_skill_tree_info() {
    return false;
}
/// Nothing in this build.
inline void init_skill_tree_info(Watcher& /*hero_data_info*/, std::string_view /*skill_section_uid*/,
                                 std::string_view /*hero_skill_type*/, const Hero* /*hero*/,
                                 const rml::Document* /*doc*/) {}
inline void update_skill_tree_info() {}
/// Not set in this build: the page's own title shows, and override heroes never show at their top.
inline constexpr std::optional<std::string_view> TOP_TITLE_OVERRIDE = std::nullopt;
inline constexpr bool SHOW_MAX_OVERRIDE_HERO = false;
} // namespace HeroSkillHeaderVariant

/// Whether this deployment lists the hero skill categories as banners; it does not.
namespace hero_banner_skill_list {
inline constexpr bool banner_skill_tree_menu = false;
} // namespace hero_banner_skill_list

/// What the header shows, and the page view models of the pages it opens.
class HeroSkillHeaderViewModel final : public Object {
public:
    struct Hooks {
        std::function<void()> on_closed;
        std::function<void()> on_hero_updated;
        std::function<void()> on_start;
        std::function<void()> on_stop;
        std::function<void()> on_freeze_action;
        std::function<void()> on_unfreeze_action;
    };

    /// Made on the first request of the identity; later requests get that one.
    static Ref<HeroSkillHeaderViewModel> GetInstance(const HeroSkillPageSource& source, Hooks hooks);
    static std::map<std::string, Ref<HeroSkillHeaderViewModel>, std::less<>>& Instances();

    HeroSkillHeaderViewModel(HeroSkillPageSource source, Hooks hooks);

    std::string getId() const { return HeroSkillViewModel::GetId(source); }
    /// The types whose tabs show, by the width each tab takes; empty with sections.
    std::vector<std::string> getTabs() const;
    bool canShowSkillUI(int skill_type) const;
    /// Whether the ascended banner takes the preset bar's place, and the banner's image.
    struct PresetBar {
        bool banner = false;
        std::string banner_image;
    };
    std::optional<PresetBar> getPresetBar(std::string_view skill_type_str) const;
    std::string getPoints(std::string_view skill_type_str) const;
    /// Whether the XP bar is forced visible, and whose experience it shows.
    struct XpBar {
        bool show = false;
        Ref<Hero> hero;
    };
    XpBar getXpBar() const;
    /// Whether the hero cell shows, and for whom, with what the cell's elements are bound to.
    struct HeroCell {
        bool show = false;
        Ref<Hero> hero;
        bool owned = false;
        Value data;
    };
    HeroCell getHeroCell() const;
    Ref<HeroSkillPageViewModel> getPageViewModel(const std::string& skill_type_str, const HeroSkillSection* section);
    void start();
    void stop();
    void freezeAction();
    void unfreezeAction();
    void cleanup();

    HeroSkillPageSource source;
    std::map<std::string, Ref<HeroSkillPageViewModel>, std::less<>> page_view_models;
    Hooks hooks;

private:
    Connections _listeners;
    bool _listening = false;
};

/// The document over the hero skill scene, and the way into it: it opens pages of the one shared scene controller.
class HeroSkillHeader final : public Object {
public:
    static Ref<HeroSkillHeader> GetInstance(const HeroSkillPageSource& source);
    /// The controller that every header's pages share, or null.
    static Ref<HeroSkillSceneController>& page_controller();

    explicit HeroSkillHeader(HeroSkillPageSource source);

    /// Opens the header and the page of the type ("Hero" without one).
    void show(std::string_view skill_type_str = {}, bool try_open = false);
    void switchType(std::string_view skill_type_str, std::string_view skill_section_uid = {},
                    std::string_view hero_skill_type = {}, bool is_skill_specific_type = false);

    // What the document calls.
    void onLoad(const Ref<rml::Document>& doc);
    void onUnload() {}
    static void ShowXpStore();
    void unlockHeroLevel();
    void close();

    Ref<HeroSkillHeaderViewModel> getViewModel();
    void reset(bool is_skill_specific_type);
    void showDoc(bool is_skill_specific_type);
    void hide();
    void cleanup();
    void closeDoc();
    void onClosed(bool need_close_controller);
    void onHeroUpdated();
    void setupFreezeAction(bool freeze);
    void onEquipPreset(int skill_preset_slot_id);
    void onEditSkillPresets();
    std::string getDefaultSkillPage() const;

    void formatTabs();
    void formatPresetBar();
    void formatPoints();
    void formatXpBar();
    void formatHeroCell();
    void setupHeroCell(const HeroSkillHeaderViewModel::HeroCell& cell);

    HeroSkillPageSource source;
    std::map<std::string, std::function<void()>, std::less<>> actions;
    bool closed = true;
    Ref<HeroSkillHeaderViewModel> view_model;
    Ref<rml::Document> doc;
    std::string skill_type_str;
    std::string skill_section_uid;
    std::string hero_skill_type;
    /// Handed to the settings of the skill tree information, which keep nothing in it in this build.
    Ref<Watcher> hero_data_info;
    /// The clicks bound in the document, which end with it: those of the preset bar, of the tabs and of the XP bar.
    /// Each is bound again on its own when its part is formatted, leaving the others' clicks in place.
    Connections preset_listeners;
    Connections tab_listeners;
    Connections xp_listeners;

private:
    void _registerActions(bool is_skill_specific_type);
    bool _registerAction(const std::string& key, std::function<void()> action);
    /// By value: opening may close this header, which drops the action that asked.
    void openPage(std::string key, std::string type, const HeroSkillSection* section);
    void onShow();
    /// A tab for each hero tree that the document does not have yet.
    void addTabs();
};

/// The preset slots of the header: the first few slots, each equipping its preset, and the edit button.
namespace hero_skill_preset_variant {
inline constexpr int kShownSlots = 3;
void setupSkillPresets(HeroSkillHeader& header);
} // namespace hero_skill_preset_variant

/// The XP bar of the header and the level line of a skill node.
namespace hero_skill_tree_variant {
void SetupXpBar(HeroSkillHeader& header, const Hero* hero);
void UpdateSkillProgress(rml::Element& element, int level, int maximum);
} // namespace hero_skill_tree_variant

} // namespace veldrane
