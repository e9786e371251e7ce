#pragma once

#include "base/Ref.h"

#include <functional>
#include <string_view>

namespace veldrane {

namespace rml {
class Document;
}
class EmpireSubscription;

/// Fills a daily-login document from the player's subscription, by element id. Each does nothing for a document
/// that is gone or closed, or without a subscription.
namespace DailyLoginFormatter {

void format_payouts(const Ref<rml::Document>& document, const EmpireSubscription* subscription);
void format_next_timer(const Ref<rml::Document>& document, const EmpireSubscription* subscription);
void format_left_timer(const Ref<rml::Document>& document, const EmpireSubscription* subscription);
void format_event_period(const Ref<rml::Document>& document, const EmpireSubscription* subscription);
void format_active_icon(const Ref<rml::Document>& document, const EmpireSubscription* subscription);
void format_upgrade_on_active(const Ref<rml::Document>& document);
void format_upgrade(const Ref<rml::Document>& document, const EmpireSubscription* subscription);
void format_pending(const Ref<rml::Document>& document, const EmpireSubscription* subscription);
/// At most `limit_display` previews, all of them for 0.
void format_benefits(const Ref<rml::Document>& document, const EmpireSubscription* subscription, int limit_display);
void clean_next_timer(const Ref<rml::Document>& document);
void clean_left_timer(const Ref<rml::Document>& document);

} // namespace DailyLoginFormatter

/// Joins a daily-login document to the player's subscription, refreshes it and opens the related documents.
namespace DailyLoginPopupUtil {

using UpdateFunction = std::function<void(EmpireSubscription&)>;
/// A handle for `unregister`.
using Registration = std::uint64_t;

inline constexpr std::string_view kActivePopup = "daily_login_active_popup.rml";
inline constexpr std::string_view kBenefitsPopup = "daily_login_bonus_benefits_popup.rml";
inline constexpr std::string_view kElitePopup = "elite_plus_popup.rml";

/// The update function runs once the subscription is known and after each of its updates.
Registration registerUpdate(UpdateFunction update);
void unregister(const Ref<rml::Document>& document, Registration registration);
void updateSubs(const Ref<rml::Document>& document, const EmpireSubscription* subscription, bool close_inactive);
void updateView(const Ref<rml::Document>& document, const EmpireSubscription* subscription, bool close_inactive);
/// Closes the document, then offers the subscription sale.
void upgradeSubscription(const Ref<rml::Document>& document, int referer);
void openBenefits();
void openEliteUpgradeBenefits();
void showActivePopup(int referrer);

} // namespace DailyLoginPopupUtil

} // namespace veldrane
