#pragma once

#include "base/Markup.h"
#include "framework/data/SyncedData.h"

#include <functional>
#include <string>

namespace veldrane {

namespace rml {
class Document;
}
using UIDocument = rml::Document;

/// What every screen asks of a timed event, whichever generation of record it is.
class GameEventRecord : public SyncedData {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using MarkupCallback = std::function<void(const Markup&)>;
    using ErrorCallback = std::function<void()>;

    /// The event id, as the wire numbers it.
    virtual int getEventId() const = 0;
    virtual int getEventType() const = 0;
    /// 1 for the first generation, 2 for events that the player is matched to.
    virtual int getEventsVersion() const = 0;

    virtual double getStartTime() const = 0;
    virtual double getEndTime() const = 0;
    virtual double getVisibleTime() const = 0;
    virtual bool isRunning() const = 0;
    virtual bool isVisible() const = 0;
    virtual bool isPending() const = 0;
    virtual bool isEnded() const = 0;
    virtual bool isClientVisible() const = 0;
    virtual bool isGlobalEvent() const = 0;
    virtual bool isInferno() const = 0;
    virtual int getDifficulty() const = 0;
    /// Seconds until the start while it lies ahead, else until the end; never below 0.
    double getCountdownTime() const;
    /// Says whether the countdown runs to the start or to the end.
    std::string getCountdownText() const;

    /// Empty for a type without a name.
    virtual std::string getEventTypeName() = 0;
    virtual std::string getIconWithEventType() const = 0;
    virtual std::string getDefaultKeyWithEventType() const = 0;
    virtual std::optional<std::string> getHeadingName() = 0;

    virtual void loadDisplayName(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError) = 0;
    virtual void loadIcon(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError) = 0;
    virtual void loadBannerImage(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError) = 0;

    /// Makes sure the event's details are at hand, then calls back; solo events call back only while the document
    /// is loaded.
    virtual void fetchDetails(UIDocument* document, std::function<void()> callback, ErrorCallback onError) = 0;
    /// Lists as the server sent them, absent before the details came.
    virtual Value getPrizes(std::string_view tierType = {}) const = 0;
    virtual Value getTopLeaderboardPrizes(std::string_view tierType = {}) const = 0;
    virtual Value getActions(std::string_view tierType = {}) const = 0;
    virtual double getCurrentUserScore() const = 0;
    virtual double getCurrentUserScoreWithMap(std::string_view tierType = {}) const = 0;
    /// Scoring rule to points, empty before any answer.
    virtual Value getCurrentUserScoresPerAction() const = 0;
    virtual double getInfernoBarScore() const = 0;
    virtual bool isMaxTierUnlocked() const = 0;
    virtual double getCurrentProvinceScore() const = 0;
};

} // namespace veldrane
