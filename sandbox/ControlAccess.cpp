/*
 * Creates a random token at start, writes it to the state folder, and holds control requests
 * against it. The refusal method tests method, host, origin and token in that order, and the first
 * test that fails decides the status and reason.
 */
#include "sandbox/ControlAccess.h"

#include "base/Log.h"
#include "platform/device/Digest.h"
#include "platform/storage/Files.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <stdexcept>

namespace veldrane::sandbox {
namespace {

constexpr std::string_view kScheme = "Bearer ";

HttpReply refused(int status, std::string reason) {
    return {.status = status, .body = std::move(reason), .contentType = "text/plain"};
}

// CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must be compared
// first. Its time does not depend on where the bytes differ.
bool sameSecret(std::string_view given, std::string_view token) {
    return given.size() == token.size() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

} // namespace

ControlAccess::ControlAccess(const std::string& stateFolder, int port)
    : _token(platform::sha256Hex(platform::randomBytes(32))),
      _hosts{"127.0.0.1:" + std::to_string(port), "localhost:" + std::to_string(port)} {
    const std::string path = stateFolder + "/" + std::string(kTokenFile);
    if (const platform::FileResult written = platform::files::write(path, _token, platform::FileAccess::OwnerOnly);
        !written)
        throw std::runtime_error("The sandbox cannot write " + path + ": " + written.error);
}

std::optional<HttpReply> ControlAccess::refusal(const HttpCall& call) const {
    // The match is exact and includes the port, so a bare "localhost" is refused.
    const auto ownAddress = [&](std::string_view host) { return std::ranges::find(_hosts, host) != _hosts.end(); };
    std::optional<HttpReply> reply;
    if (call.method != "POST")
        reply = refused(405, "The controls take POST only");
    else if (!ownAddress(call.host))
        reply = refused(403, "The controls answer only requests for this machine's own address");
    else if (!call.origin.empty() &&
             !(call.origin.starts_with("http://") && ownAddress(std::string_view(call.origin).substr(7))))
        reply = refused(403, "The controls answer no web page");
    else if (!call.authorization.starts_with(kScheme) ||
             !sameSecret(std::string_view(call.authorization).substr(kScheme.size()), _token))
        reply = refused(401, "The control token is missing or wrong");
    if (reply)
        log::warning("Refused the control %s: %s", call.path, reply->body);
    return reply;
}

} // namespace veldrane::sandbox
