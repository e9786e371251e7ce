#include "framework/startup/StartupPatch.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/StartupErrors.h"
#include "platform/device/Digest.h"

namespace veldrane::StartupPatch {

using namespace platform;

namespace {

constexpr std::size_t kSignatureLength = 64;
/// Servers that have no patch send "[]".
constexpr std::size_t kLongestEmptyPatch = 2;

struct Outcome {
    Value result;
    /// 0 when the patch has run.
    int errorPageCode = 0;
    std::string message;
};

Outcome invalid(std::string message) {
    return {.errorPageCode = StartupErrors::kErrorPatchInvalid, .message = std::move(message)};
}

bool isSigned(std::string_view bytes) {
    const std::string key = base64Decode(ZRConfig::text("patch_public_key"_k)).value_or("");
    return bytes.size() > kSignatureLength &&
           verifySignature(bytes.substr(kSignatureLength), bytes.substr(0, kSignatureLength), key);
}

/// Empty for a well-formed program.
std::string findMistake(const Value& program) {
    if (!json::isObject(program))
        return "it is not an object";
    for (const auto& [name, step] : program.fields()) {
        if (name != "result" && !((name == "require" || name == "set") && json::isObject(step)))
            return "'" + name + "' is no step";
    }
    return {};
}

Outcome run(const Value& program) {
    for (const auto& [key, wanted] : program["require"_k].fields()) {
        if (!deepEqual(ZRConfig::get(key), wanted))
            return {.errorPageCode = StartupErrors::kErrorPatchFailed,
                    .message = "The patch requires another value of " + key};
    }
    for (const auto& [key, value] : program["set"_k].fields())
        ZRConfig::set(key, value);
    return {.result = program["result"_k]};
}

Outcome evaluate(const Value& patch) {
    const std::optional<std::string> bytes = base64Decode(patch.view());
    if (bytes && bytes->size() <= kLongestEmptyPatch)
        return {};
    if (!bytes || !isSigned(*bytes))
        return invalid("The signature of the patch does not verify");

    std::string mistake;
    const std::optional<Value> program = json::decode(bytes->substr(kSignatureLength), &mistake);
    if (program)
        mistake = findMistake(*program);
    return mistake.empty() ? run(*program) : invalid("The patch does not compile: " + mistake);
}

} // namespace

bool handlePatchCode(const Value& patch) {
    const Outcome outcome = evaluate(patch);
    if (outcome.errorPageCode != 0) {
        log::error("SelfUpdateUtils:handlePatchCode: %s", outcome.message);
        StartupErrors::makeRequestToErrorServer(outcome.errorPageCode, outcome.message);
    }
    return outcome.result == kSkipContentSync;
}

} // namespace veldrane::StartupPatch
