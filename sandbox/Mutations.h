#pragma once

#include "base/Value.h"

#include <random>
#include <string>

namespace veldrane::sandbox {

/// Spoils the game's answers and pushed messages on request, so that a test can see what the client makes of fields
/// that are missing, of the wrong kind or out of range. The same seed spoils the same texts the same way.
class Mutations {
public:
    /// Takes `seed`, and the optional `match`, `count` (of answers; all of them when absent) and `pushes` ("false"
    /// leaves the real-time channel alone).
    void start(const Value& params);
    void clear() { *this = {}; }

    /// The answer to the call of that name, spoilt while any of the answers asked for remain.
    std::string answer(const std::string& name, std::string body);
    /// A frame of the real-time channel, spoilt while the mode lasts.
    std::string push(std::string text);

private:
    std::string _spoil(std::string text);

    bool _active = false;
    std::string _match;
    int _remainingAnswers = 0;
    bool _pushes = false;
    std::mt19937_64 _random;
};

} // namespace veldrane::sandbox
