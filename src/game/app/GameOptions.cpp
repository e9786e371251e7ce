#include "game/app/GameOptions.h"

#include "framework/settings/GameSettings.h"

namespace veldrane::GameOptions {

void Declare() {
    GameSettings::GetInstance().configure({
        // Questions asked before an action. Despite their names, the "no hero" and "no monsters" warnings show when
        // on; only the attack-now option skips its question when on.
        {"banner_preset_confirm", 1},
        {"gem_preset_confirm", 1},
        {"skill_preset_confirm", 1},
        {"free_hero_preset_confirm", 1},
        {"gold_confirm_popup", 1},
        {"speed_up_slider_confirm_popup", 1},
        {"no_hero_popup", 1},
        {"no_monsters_popup", 1},
        {"no_attack_now_popup", 0},

        // Popups, toasts and hints.
        {"gameevent_prize_popup", 1},
        {"fb_likeus_popup", 1},
        {"alliance_research_toast", 1},
        {"display_first_toast_war", 1},
        {"block_alliance_invite_noti", 0},
        {"upgrade_arrow", 1},
        {"recommend_quest_bar", 1},

        // The order of lists.
        {"reverse_resources", 0},
        {"reverse_speedups", 0},
        {"reverse_troops", 0},
        {"reverse_traps", 0},

        // Sound, language and looks. An empty text follows the device or the deployment.
        {"mute_all_sounds", 0},
        {"sound_verbose_logs", false},
        {"language", ""},
        {"translate_bitmask", 0},
        {"custom_ui_theme", ""},

        // What each tab of the notification centre held when the player last looked.
        {"notif_center_inbox_badge_count", 0},
        {"notif_center_helps_badge_count", 0},
        {"notif_center_reports_badge_count", 0},
        {"notif_center_news_badge_count", 0},
        {"notif_center_inbox_badge_show", 0},
        {"notif_center_helps_badge_show", 0},
        {"notif_center_reports_badge_show", 0},
        {"notif_center_news_badge_show", 0},
    });
}

} // namespace veldrane::GameOptions
