/*
 * Fills the watcher with its starting values and sets a key later through one timer per key.
 */
#include "game/app/States.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

States::States()
    : Watcher({
          {"hasGlobalGift", false},
          {"hasSecretGift", false},
          {"hasGoldTreeGiftIcon", false},
          {"unreadBlogCount", 0},
          {"showBlogIcon", false},
          {"blogAlert", 0},
          {"hasH2pIcon", true},
      }) {}

void States::predict(double when, Key key, Value value) {
    const std::string name(key.text());
    // Goes first, so that an older prediction can't overwrite this value, even when it is set at
    // once.
    _predictions.erase(name);
    // With `when` at 1060 and the server at 1000 the delay is 60; from 1060 on it is 0 or less.
    const double delay = when - serverTime();
    if (delay <= 0) {
        set(key, std::move(value));
        return;
    }
    _predictions[name] = make<ZRTimer>(delay, [this, name, value = std::move(value)] {
        // Forgotten first, because a listener may predict the key again.
        _predictions.erase(name);
        set(name, value);
    });
}

} // namespace veldrane
