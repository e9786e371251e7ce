/*
 * Answers what the player's subscriptions give and whether something about them calls for a
 * reminder. Sheet classes describe the rewards, their benefit levels and the features tied to
 * them, and EmpireSubscription joins these to the player's records by reward uid. What the player
 * has seen is kept in FileCache: NeedsReminder compares the stored version with the sheet's, and
 * ReminderSeen stores the new one. The gift at the end works out from server time when it can be
 * redeemed.
 */
#include "game/store/chests/EmpireSubscription.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/data/SheetConstants.h"
#include "framework/settings/FileCache.h"
#include "game/city/Empire.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/ServerTime.h"

#include <cctype>
#include <limits>

namespace veldrane {

namespace {

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The user id keeps the reminders of several players on one device apart. Without an empire it is
// 0.
std::string reminderNamespace() {
    const Ref<Empire> empire = Empire::current();
    return "User" + std::to_string(empire ? empire->user_id() : 0);
}

// The key holds only the uid, so levels with the same uid share one stored version.
std::string reminderKey(const Fields& level) {
    return "SubscriptionRewardInfo" + level.text("uid"_k);
}

/// Keeps the last row of each key, then orders what is left by priority.
std::vector<Fields> distinctLevels(const std::vector<Fields>& ordered, std::string (*keyOf)(const Fields&)) {
    std::map<std::string, Fields> byKey;
    // Both callers pass rows in rising priority, so the row kept for a key is the one with the
    // highest priority number.
    for (const Fields& level : ordered)
        byKey[keyOf(level)] = level;
    std::vector<Fields> kept;
    for (const auto& [key, level] : byKey)
        kept.push_back(level);
    // The map has put the rows in key order, so priority order must be restored. Rows of equal
    // priority stay in key order.
    stableSort(kept, [](const Fields& a, const Fields& b) { return a.number("priority"_k) < b.number("priority"_k); });
    return kept;
}

// A missing column gets a placeholder that starts with a control character, which keeps it apart
// from an empty text.
std::string textOrPlaceholder(const Fields& level, Key key) {
    return level.has(key) ? level.field(key).toString() : std::string("\x1f-");
}

// The separator keeps pairs distinct: ab with c and a with bc would otherwise give the same key.
std::string benefitKey(const Fields& level) {
    return textOrPlaceholder(level, "title"_k) + "\x1e" + textOrPlaceholder(level, "description"_k);
}

std::string previewKey(const Fields& level) {
    return textOrPlaceholder(level, "preview"_k);
}

} // namespace

// Rewards

std::string SubscriptionReward::GetEndRewardDesc() const {
    // The mode is compared in upper case, so its case in the sheet does not matter. An unknown
    // mode falls through to upgrade_reward_mode, where Extend would give
    // daily_login_upgrade_reward_desc_extend.
    if (const std::string mode = end_mode(); !mode.empty()) {
        const std::string upperMode = upper(mode);
        if (upperMode == END_MODE_NORMAL)
            return "daily_login_upgrade_reward_desc";
        if (upperMode == END_MODE_LOOP)
            return "daily_login_upgrade_reward_desc_loop";
    }
    const std::string upgrade = upgrade_reward_mode();
    return upgrade.empty() ? "daily_login_upgrade_reward_desc" : "daily_login_upgrade_reward_desc_" + lower(upgrade);
}

const SubscriptionReward* SubscriptionReward::GetHighestEliteReward() {
    // The highest id wins, and the result is null if no reward meets both conditions.
    const SubscriptionReward* best = nullptr;
    for (const SubscriptionReward* reward : GetAll()) {
        if (reward->end_mode() == END_MODE_NORMAL && reward->type() == TYPE_ELITE &&
            (!best || reward->id() > best->id()))
            best = reward;
    }
    return best;
}

// Benefit rows

std::vector<const SubscriptionRewardInfo*> SubscriptionRewardInfo::GetAllByRefUID(std::string_view refUid) {
    std::vector<const SubscriptionRewardInfo*> rows;
    for (const SubscriptionRewardInfo* row : GetAll()) {
        if (row->ref_uid() == refUid)
            rows.push_back(row);
    }
    return rows;
}

std::optional<std::vector<Fields>> SubscriptionRewardInfo::GetOrderedLevels(std::string_view refUid) {
    const std::vector<const SubscriptionRewardInfo*> rows = GetAllByRefUID(refUid);
    // No matching row gives nullopt, while a row with no levels gives an empty list. GetBenefits
    // and GetPreviews pass that difference on.
    if (rows.empty())
        return std::nullopt;
    std::vector<Fields> levels = rows.front()->rows("levels"_k);
    stableSort(levels,
               [](const Fields& a, const Fields& b) { return a.number("priority"_k) < b.number("priority"_k); });
    return levels;
}

std::optional<std::vector<Value>> SubscriptionRewardInfo::GetBenefits(std::string_view refUid) {
    const std::optional<std::vector<Fields>> levels = GetOrderedLevels(refUid);
    if (!levels)
        return std::nullopt;
    std::vector<Value> benefits;
    // The flag goes on a copy: a sheet row keeps only what the sheet says.
    for (const Fields& level : distinctLevels(*levels, benefitKey)) {
        Value shown = Value::map();
        for (const auto& [name, content] : level.values().fields())
            shown.set(name, content);
        // Set after the sheet's columns are copied, so it wins over a column of the same name.
        shown.set("needs_highlight"_k, NeedsReminder(level));
        benefits.push_back(shown);
    }
    return benefits;
}

std::optional<std::vector<Fields>> SubscriptionRewardInfo::GetPreviews(std::string_view refUid) {
    const std::optional<std::vector<Fields>> levels = GetOrderedLevels(refUid);
    if (!levels)
        return std::nullopt;
    return distinctLevels(*levels, previewKey);
}

std::string SubscriptionRewardInfo::GetLevelDataUID(const Fields& level) {
    if (!level.exists())
        return {};
    return level.text("uid"_k) + "." + numberToText(level.number("priority"_k));
}

std::vector<Fields> SubscriptionRewardInfo::GetAllLevelsByRefUID(std::string_view refUid) {
    std::vector<Fields> levels;
    // Gathers the levels of each matching row unsorted, which is enough for NeedsReminderAnyLevel,
    // as it stops at the first hit.
    for (const SubscriptionRewardInfo* row : GetAllByRefUID(refUid)) {
        for (const Fields& level : row->rows("levels"_k))
            levels.push_back(level);
    }
    return levels;
}

bool SubscriptionRewardInfo::NeedsReminderAnyLevel(std::string_view refUid) {
    for (const Fields& level : GetAllLevelsByRefUID(refUid)) {
        if (NeedsReminder(level))
            return true;
    }
    return false;
}

bool SubscriptionRewardInfo::NeedsReminder(const Fields& level) {
    if (!level.exists())
        return false;
    const Fields seen(FileCache::Get(reminderNamespace(), reminderKey(level)));
    // A seen version of 2 against a sheet version of 3 calls for a reminder. Once ReminderSeen has
    // stored 3, the test 3 < 3 is false until the sheet's version rises again.
    return seen.number("version_seen"_k) < level.number("version"_k);
}

void SubscriptionRewardInfo::ReminderSeen(const Fields& level) {
    if (!level.exists())
        return;
    FileCache::Set(reminderNamespace(), reminderKey(level), {{"version_seen", level.number("version"_k)}});
}

// Features

double SubscriptionFeature::getDate() const {
    if (!platform::ApplicationInfo::GetInstance().submissionBuild)
        return 0;
    const SubscriptionReward* reward = SubscriptionReward::GetByUID(text("ref_uid"_k));
    // A feature whose reward is not found gets an infinite date, which no real creation time
    // reaches.
    return reward ? reward->release() : std::numeric_limits<double>::infinity();
}

// The player's subscriptions

bool EmpireSubscription::needsReminder() const {
    if (!isActive())
        return false;
    const double renewal = SheetConstants::GetNumber("DAILYLOGIN", "SUBS_REMIND_RENEWAL", 0);
    // With a last index of 30 and a renewal setting of 3 the reminder starts at index 27, and with
    // the default of 0 at the last index. Before that, only an unseen benefit level calls for one.
    const double last = period().number("last_index"_k);
    if (currentIndex() >= last - renewal)
        return true;
    const SubscriptionReward* reward = getSubscriptionReward();
    return reward && SubscriptionRewardInfo::NeedsReminderAnyLevel(reward->uid());
}

const SubscriptionReward* EmpireSubscription::getSubscriptionReward() const {
    const std::optional<std::string> uid = period().nonEmptyText("reward_uid"_k);
    return uid ? SubscriptionReward::GetByUID(*uid) : nullptr;
}

std::map<int, const SubscriptionReward*> EmpireSubscription::getPendingSubscriptionRewards() const {
    std::map<int, const SubscriptionReward*> pending;
    int position = 0;
    for (const Value& entry : field("pending"_k).items()) {
        // Each entry is counted, known or not: if the second of three rewards is not found, the
        // keys are 1 and 3.
        ++position;
        if (const SubscriptionReward* reward = SubscriptionReward::GetByUID(entry["reward_uid"_k].text()))
            pending[position] = reward;
    }
    return pending;
}

Ref<EmpireSubscription> EmpireSubscription::OfType(int type) {
    return Get(type);
}

Ref<EmpireSubscription> EmpireSubscription::GetDisplayableSubscription() {
    // An active normal subscription comes first. Otherwise the elite one is returned as it is,
    // which may be inactive or null, so callers test for both.
    if (const Ref<EmpireSubscription> normal = OfType(SubscriptionReward::TYPE_NORMAL); normal && normal->isActive())
        return normal;
    return OfType(SubscriptionReward::TYPE_ELITE);
}

bool EmpireSubscription::IsRunning(int type) {
    const Ref<EmpireSubscription> subscription = OfType(type);
    return subscription && subscription->isActive();
}

bool EmpireSubscription::IsSubscriptionRunning(std::string_view rewardUid) {
    // The test goes by type: the answer is true when the subscription of the reward's type is
    // active.
    const SubscriptionReward* reward = SubscriptionReward::GetByUID(rewardUid);
    return reward && IsRunning(reward->type());
}

// Covers the types in type_map, whereas isActive answers for a single subscription.
bool EmpireSubscription::IsActive() {
    for (const TypeEntry& entry : type_map) {
        if (IsRunning(entry.type))
            return true;
    }
    return false;
}

bool EmpireSubscription::IsFeatureActive(std::string_view featureUid) {
    const SubscriptionFeature* feature = SubscriptionFeature::GetByUID(featureUid);
    if (!feature)
        return false;
    double latest = 0;
    for (const TypeEntry& entry : type_map) {
        if (const Ref<EmpireSubscription> subscription = OfType(entry.type))
            latest = std::max(latest, subscription->last_created());
    }
    // The newest creation time must not lie before the feature's date: with 2000 a feature dated
    // 1500 is on and one dated 2500 is off. Without subscriptions latest stays 0, and the first
    // test keeps the feature off even for a date of 0.
    return latest != 0 && latest >= feature->getDate();
}

std::optional<std::string> EmpireSubscription::GetDisplayableIcon() {
    const Ref<EmpireSubscription> shown = GetDisplayableSubscription();
    const SubscriptionReward* reward = shown ? shown->getSubscriptionReward() : nullptr;
    return reward ? std::optional(reward->getImage()) : std::nullopt;
}

// The gift

void EmpireNpuSubscriptionGift::init() {
    write("uid"_k, SheetConstants::Get("DAILYLOGIN", "NPU_SUB_UID").value_or(""));
    setCurrent(this);
}

std::optional<double> EmpireNpuSubscriptionGift::getRemainingTime() const {
    const StaticClass* gifts = StaticData::FindClass("NpuSubscriptionGift");
    const StaticData* gift = gifts ? gifts->GetByUID(text("uid"_k)) : nullptr;
    if (!gift)
        return std::nullopt;
    // A period of 86400 with the last redemption 90000 seconds ago leaves -3600, so canRedeem
    // answers true.
    return gift->number("time_period"_k) - (serverTime() - last_redeemed_time());
}

bool EmpireNpuSubscriptionGift::canRedeem() const {
    // A gift that is not found in the static data has no remaining time and cannot be redeemed.
    const std::optional<double> remaining = getRemainingTime();
    return remaining && *remaining <= 0;
}

} // namespace veldrane
