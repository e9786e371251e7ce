/*
 * Builds one configuration table from two files on first use and answers every lookup from it. The
 * getters and the environment checks read that table on each call, so a change through set or
 * replace shows at once in both. The crash reporter address and the revision stamp are worked out
 * on demand.
 */
#include "framework/engine/ZRConfig.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Runtime.h"
#include "base/Strings.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/storage/FileManager.h"

namespace veldrane {
namespace {

/// An empty table for a file that the build does not have.
Value readTable(std::string_view file) {
    const auto text = platform::FileManager::GetInstance().readContent(file);
    if (!text)
        return Value::map();
    // Stands for text that decodes well but holds something other than an object, such as [1, 2].
    std::string error = "not an object";
    const auto table = json::decode(*text, &error);
    if (table && json::isObject(*table))
        return *table;
    log::error("Ignoring the configuration file %s: %s", file, error);
    return Value::map();
}

Value crashReporterUrlIn(const Value& table) {
    const bool submission = platform::ApplicationInfo::GetInstance().submissionBuild;
    return table["crash_reporter_endpoints"_k][submission ? "production" : "staging"];
}

Value readGameConfig() {
    Value underlay = readTable("config/ZRGameConfig.json");
    // The endpoint for this kind of build is only a default: a deployment that names its own
    // crash_reporter_url keeps it.
    if (underlay["crash_reporter_url"_k].isAbsent())
        underlay.set("crash_reporter_url"_k, crashReporterUrlIn(underlay));
    return underlay;
}

struct Configuration final : Singleton<Configuration> {
    Configuration() {
        // The member initialiser of the table has run before this body, so the client's own file
        // is already in place and wins. With {a: 1} there and {a: 2, b: 3} in the underlay, the
        // result is a = 1 and b = 3.
        const Value underlay = readGameConfig();
        for (const auto& [key, value] : underlay.fields()) {
            if (table[key].isAbsent())
                table.set(key, value);
        }
    }

    Value table = readTable("config/ZRConfig.json");
};

bool isEnvironment(std::string_view name) {
    return ZRConfig::text("environment"_k) == name;
}

} // namespace

namespace ZRConfig {

Value get(Key key) {
    return Configuration::GetInstance().table[key];
}

void set(Key key, Value value) {
    Configuration::GetInstance().table.set(key, std::move(value));
}

bool isOn(Key key, bool whenAbsent) {
    const Value value = get(key);
    // The fallback counts only for an absent key. One that is present and false stays off even
    // when whenAbsent is true.
    return value.isAbsent() ? whenAbsent : value.truthy();
}

std::string text(Key key, std::string_view fallback) {
    return get(key).text(fallback);
}

double number(Key key, double fallback) {
    return get(key).number(fallback);
}

Value table() {
    return Configuration::GetInstance().table;
}

void replace(const Value& table) {
    // Anything that is not a table becomes an empty one, so that later lookups still have a table
    // to work on.
    Configuration::GetInstance().table = table.isTable() ? table : Value::map();
}

bool isSecret(std::string_view key) {
    // Only the ending counts, and its case matters: "x_dsn" is secret, "x_DSN" and "dsn_x" are
    // not.
    return key.ends_with("_dsn") || key.ends_with("_secret") || key.ends_with("_appkey");
}

} // namespace ZRConfig

namespace ZREnv {

bool IsLive() {
    return isEnvironment("live");
}

bool IsStaging() {
    return isEnvironment("staging");
}

bool IsDev() {
    return isEnvironment("dev");
}

bool IsQA() {
    return isEnvironment("qa");
}

bool IsProduction() {
    return IsLive() || IsStaging();
}

bool IsInternal() {
    return !IsLive();
}

} // namespace ZREnv

std::string getDefaultCrashReporterUrl() {
    // Chooses among the endpoints in the live table and does not look at crash_reporter_url, so
    // setting that key leaves this result as it is.
    return crashReporterUrlIn(ZRConfig::table()).text();
}

std::string GameGitSha() {
    const std::string stamp = platform::FileManager::GetInstance().readContent("config/revision.txt").value_or("");
    // A missing file and one with nothing but white space both end up empty here, and so both give
    // "n/a".
    const std::string_view revision = strings::trim(stamp);
    return std::string(revision.empty() ? "n/a" : revision);
}

} // namespace veldrane
