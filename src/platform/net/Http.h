#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane::platform {

/// Named text parameters, in the order in which they travel.
using HttpParams = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Post };

struct HttpRequest {
    std::string url;
    /// The query of a GET, the form of a POST.
    HttpParams params;
    HttpMethod method = HttpMethod::Get;
    /// Header lines sent beside the usual ones, by name.
    HttpParams headers;
    /// Seconds for the whole exchange, counted while the transport is polled, so that a process held up between two
    /// polls does not time out an answer that came meanwhile. A download may take longer, and fails once it has
    /// stalled for this long, or
    /// once it has taken this long and as much again as `expectedBytes` need at `kSlowestDownload`.
    double timeout = 30;
    /// When set, the body of an OK answer replaces this file and is not kept in memory. The folder must exist.
    /// Any other outcome leaves the file as it was.
    std::string downloadPath;
    /// The size that a download should have, when it is known.
    std::uint64_t expectedBytes = 0;
};

/// Bytes a second: a download that is slower than this on the whole is given up.
inline constexpr double kSlowestDownload = 1024;

/// Why a request got no whole answer.
struct HttpError {
    enum class Code {
        /// No connection was made, so the server has seen nothing of the request.
        CannotConnect = 1,
        /// The server could not prove who it is; nothing was sent.
        Certificate,
        InvalidUrl,
        Timeout,
        Interrupted,
        /// A download could not be written.
        Storage,
    };

    Code code = Code::CannotConnect;
    std::string message;
};

struct HttpResponse {
    /// The URL of the request, without its parameters.
    std::string url;
    std::optional<HttpError> error;
    /// 0 when there is an error.
    int statusCode = 0;
    std::string body;
    /// The size of the body as it crossed the wire.
    std::uint64_t wireBytes = 0;

    bool isOk() const { return !error && statusCode == 200; }
};

using HttpHandler = std::function<void(const HttpResponse&)>;

/// Escapes every byte but letters, digits, "-._~" and those in `keep`.
std::string percentEncode(std::string_view text, std::string_view keep = {});
/// Malformed escapes stay as they are.
std::string percentDecode(std::string_view text);

/// "a=1&b=2", escaped.
std::string encodeForm(const HttpParams& params);
HttpParams decodeForm(std::string_view form);

/// The URL with the parameters added to its query.
std::string withQuery(std::string_view url, const HttpParams& params);

} // namespace veldrane::platform
