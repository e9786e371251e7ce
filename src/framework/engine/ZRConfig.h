#pragma once

#include "base/Value.h"

#include <string>
#include <string_view>

namespace veldrane {

/// The client's configuration. It is assembled on first use from config/ZRConfig.json and, for the keys which that
/// file leaves absent, the deployment's config/ZRGameConfig.json. Read a key when it is needed: it may change.
namespace ZRConfig {

Value get(Key key);
/// An absent value removes the key.
void set(Key key, Value value);

/// A switch is on when it is anything but `false`.
bool isOn(Key key, bool whenAbsent = false);
std::string text(Key key, std::string_view fallback = {});
double number(Key key, double fallback = 0);

/// The live table.
Value table();
/// Puts another table in place of the whole configuration. The deployment's keys are not laid under it.
void replace(const Value& table);

/// Whether the key's value must stay out of logs and off the screen.
bool isSecret(std::string_view key);

} // namespace ZRConfig

/// Which kind of server the client is talking to. Until the server has said, only IsInternal is true.
namespace ZREnv {

bool IsLive();
bool IsStaging();
bool IsDev();
bool IsQA();
/// Live or staging.
bool IsProduction();
/// Anything but live.
bool IsInternal();

} // namespace ZREnv

/// Where crash reports go: the production endpoint in a store build, the staging one in any other. Empty when the
/// deployment has none.
std::string getDefaultCrashReporterUrl();

/// The source revision that packaging wrote into config/revision.txt, or "n/a".
std::string GameGitSha();

} // namespace veldrane
