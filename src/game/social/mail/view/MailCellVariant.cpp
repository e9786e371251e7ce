/*
 * Holds the four fixed row styles of the mail list and picks one by display type.
 */
#include "game/social/mail/view/MailCellVariant.h"

#include "game/social/mail/QELMail.h"

namespace veldrane::MailCellVariant {

namespace {

// Shares its banner image with kVictory; the two differ in their background, banner and font
// classes.
constexpr Style kGlorious{"mail_type index_1 type_bg_3", "mail_type_banner type_banner_3",
                          "combat_report_win_image.png", "body_label type_font_3"};
constexpr Style kVictory{"mail_type index_1 type_bg_2", "mail_type_banner type_banner_2", "combat_report_win_image.png",
                         "body_label type_font_2"};
constexpr Style kDefeat{"mail_type index_1 type_bg_1", "mail_type_banner type_banner_1", "combat_report_lose_image.png",
                        "body_label type_font_1"};
// The banner is hidden by class, and the empty image makes formatCell() leave its source alone.
constexpr Style kOther{"mail_type index_1 type_bg_4", "hide", "", "body_label type_font_4"};

} // namespace

// The reference points to a constant that lives as long as the program, so callers may keep it.
const Style& StyleFor(int displayType) {
    switch (displayType) {
    case MailConst::DisplayType::GLORIOUS_VICTORY: return kGlorious;
    case MailConst::DisplayType::VICTORY: return kVictory;
    case MailConst::DisplayType::DEFEAT: return kDefeat;
    default: return kOther;
    }
}

} // namespace veldrane::MailCellVariant
