#pragma once

#include "framework/data/Watcher.h"
#include "framework/ui/views/tables/CellTemplates.h"

namespace veldrane {

/// The "src" of a `FEED`: an observable list of feeds in display order, whose producer can be asked for more.
class FeedSource final : public Watcher {
public:
    /// Must call `done` once, when the pull is over.
    using PullFunc = std::function<void(std::function<void()> done)>;

    using Watcher::Watcher;

    static bool isFeedSource(const Value& value) { return bool(value.as<FeedSource>()); }

    void setPullFunc(PullFunc pullFunc) { _pull_func = std::move(pullFunc); }
    /// Ignored while a pull is running.
    void pull(const std::function<void()>& onPullBegin = {}, std::function<void()> onPullEnd = {});

private:
    PullFunc _pull_func;
    bool _is_busy = false;
};

/// The "formatter" of a `FEED`.
class FeedCellFormatterInterface : public Object {
public:
    virtual Ref<CellTemplates> GetTemplates() const = 0;
    virtual Value GetTemplateId(const Value& feed) const = 0;
    virtual void SetFeed(ViewModel& cell, const Value& feed) const = 0;
};

} // namespace veldrane
