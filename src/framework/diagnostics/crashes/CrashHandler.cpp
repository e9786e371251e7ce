/*
 * Keeps one table of crash data and mirrors it as JSON into a slot of the native crash handler. A
 * change re-encodes the whole table, so the slot holds a full picture without any work at the time
 * of a crash. Other calls go straight to the native handler.
 */
#include "framework/diagnostics/crashes/CrashHandler.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/ZRConfig.h"
#include "platform/device/Device.h"
#include "platform/net/Http.h"

namespace veldrane::CrashHandler {

using namespace platform;

namespace {

struct CrashData {
    Value table = Value::map();
};

} // namespace

void appendCrashLog(std::string_view text) {
    NativeCrashHandler::GetInstance().appendLog(text);
}

void forceCrash(std::string_view reason, CrashKind kind) {
    NativeCrashHandler::GetInstance().forceCrash(reason, kind);
}

void writeDump() {
    NativeCrashHandler::GetInstance().writeDump();
}

void sendCrashReports(std::string_view endpoint, std::string_view message) {
    NativeCrashHandler::GetInstance().sendCrashReports(endpoint, message);
}

Value getLuaCrashData() {
    return Runtime::get<CrashData>().table;
}

void setCrashData(std::string_view key, const Value& value) {
    // This shares the stored table, so the set below changes the stored data itself.
    Value table = getLuaCrashData();
    table.set(key, value ? value : Value(""));
    try {
        // Encoding comes first, so if it throws, the slot keeps its earlier JSON while the table
        // already holds the new value.
        NativeCrashHandler::GetInstance().set(CrashSlot::GameData, json::encode(table));
    } catch (const ScriptError&) {
        log::critical("Bad json-encoded crash data");
    }
}

// The revision goes both into the JSON and into a slot of its own.
void setGameSha(std::string_view revision) {
    setCrashData("game_sha", revision);
    NativeCrashHandler::GetInstance().set(CrashSlot::GameSha, revision);
}

void setUserId(const Value& userId) {
    setCrashData("userid", userId);
    NativeCrashHandler::GetInstance().set(CrashSlot::UserId, userId.text());
}

void setEnvironment(std::string_view environment) {
    NativeCrashHandler::GetInstance().set(CrashSlot::Environment, environment);
    setCrashData("environment", environment);
}

// Values are percent-encoded one by one, so that a space or an ampersand in them can't break the
// query, while the joining plus signs stay as they are.
void OpenSentry(const Value& userId) {
    Device::GetInstance().openURL(formatText(
        "%s?query=userid:%s+environment:%s+game:%s", ZRConfig::text("crash_issues_url"_k), percentEncode(userId.text()),
        percentEncode(ZRConfig::text("environment"_k)), percentEncode(ZRConfig::text("deployment"_k))));
}

} // namespace veldrane::CrashHandler
