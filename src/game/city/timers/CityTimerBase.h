#pragma once

#include "framework/core/Promise.h"
#include "framework/ui/widgets/text/DisplayText.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace rml {
class Element;
}
class Hero;
class ItemTierData;

/// One entry of the timer bar. A kind also has the class-level members that `CityTimerManager::KindOf` reads.
class CityTimerBase : public Object {
public:
    struct ButtonInfo {
        std::string icon;
        /// A text key.
        std::string text;
        /// A style class, or empty.
        std::string style;
        bool enabled = true;
    };

    /// What the list of speed-up items is opened with.
    struct StoreParams {
        std::string title;
        std::vector<std::string> favor_type;
        std::optional<int> speedup_target;
        std::optional<int> speedup_target_2;
        std::string speedup_type;
        /// In seconds. Of the longer speed-ups only the shortest, and those owned, are offered.
        std::optional<double> filter_data;
        /// The help type, where alliance help may be offered as well.
        std::optional<int> can_help;
        std::optional<int> research_type;
        std::optional<std::string> army_key;

        Value toValue() const;
    };

    /// Settles when the action is over; nothing when the bar has no outcome to wait for.
    using ClickResult = std::optional<Promise<>>;

    CityTimerBase(std::string timerKey, Ref<Object> timed);
    ~CityTimerBase() override;

    static void Init() {}
    /// Whether the job is running.
    static bool CanSync(const Object& job);

    virtual std::string_view kindName() const = 0;
    /// One of `CityTimerConstant::type`.
    virtual std::string_view type() const { return {}; }
    virtual std::vector<DisplayText> getTimerTexts() const { return {"unknown_timer"}; }
    virtual std::string getIcon() const { return {}; }
    virtual ButtonInfo getButtonInfo() const;
    virtual ClickResult clickHandler(const Ref<rml::Element>& v_button = {});
    virtual void update(const Ref<Object>& timed);
    virtual void destroy() {}
    virtual std::optional<StoreParams> getStoreParams() const;
    /// Asks the player first.
    virtual void cancel();
    virtual bool canHelp() const { return false; }
    virtual std::vector<Ref<Hero>> getSlottedHeroes();

    const std::string key;
    /// The job; empty for a placeholder.
    Ref<Object> data;
    double start_time = 0;
    double end_time = 0;
    /// These three stay as they were when the timer was made.
    std::vector<DisplayText> timer_texts;
    std::string icon;
    const ItemTierData* tier_data = nullptr;

protected:
    void init() override;
    virtual std::optional<std::string> getMaxSpeedupTier() const { return std::nullopt; }

    std::optional<std::vector<Ref<Hero>>> slotted_heroes;
};

/// One timer for each running record of the class that the kind names as its `SyncClass`.
class SyncedDataCityTimerBase : public CityTimerBase {
public:
    using CityTimerBase::CityTimerBase;

    std::vector<Ref<Hero>> getSlottedHeroes() override;
};

/// A job with which the alliance can help.
class HelpableCityTimerBase : public SyncedDataCityTimerBase {
public:
    HelpableCityTimerBase(std::string timerKey, Ref<Object> timed, int helpType, int helpItemId);

    ButtonInfo getButtonInfo() const override;
    ClickResult clickHandler(const Ref<rml::Element>& v_button = {}) override;
    void destroy() override;
    bool canHelp() const override;

    const int help_type;
    const int help_item_id;
    bool help_req_sent = false;

private:
    void finishHelpReq(const Notification& note);
    void finishFailedHelpReq(const Notification& note);

    Connections _observers;
};

/// A kind that makes and removes its own timers when one of its `NotificationNames` arrives.
class NotifSyncedCityTimerBase : public CityTimerBase {
public:
    using CityTimerBase::CityTimerBase;

    static bool CanSync(const Object&) { return true; }
    static void ProcessNotification(const Notification& note);
};

} // namespace veldrane
