#pragma once

#include "game/items/catalogue/OutcomeCallback.h"

namespace veldrane {

/// What a screen says about one use of an item, and how it hears of the outcome. Every use ends in at least one of the
/// three callbacks, each of which may be left out.
struct UseData {
    /// From a document's parameters, in which the callbacks are functions. The rest is copied into `context`.
    static UseData FromValue(const Value& params);
    Value toValue() const;

    void releaseButton() const;

    /// Gets the server's answer, before the records that it changes are updated.
    OutcomeCallback callback;
    /// Gets the server's error, or nothing when the use was refused or cancelled here.
    OutcomeCallback _onError;
    /// The use has stopped early or gone on to another screen. It may come more than once.
    std::function<void()> _releaseStoreButton;
    /// The type that the screen lists; empty for several. `FavorItem::kTypeLoyalty` means that loyalty pays.
    std::string favor_type;
    std::optional<double> use_count;
    /// What the item applies to, under the names that its type reads: `speedup_type`, `speedup_target`, `army_key`,
    /// `hero_id`, `opener_id`, `this_slot` and so on. Copies share it, so a retry sees what a choice has written.
    Value context = Value::map();
};

} // namespace veldrane
