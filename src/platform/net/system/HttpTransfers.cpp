/*
 * Runs HTTP exchanges side by side on one libcurl multi handle. An exchange for a plain request
 * begins when it is made; a download waits in the pool's line until `startDownloads` finds a free
 * place. Each `advance` counts time, begins downloads, lets libcurl work, collects finished
 * exchanges and expires overdue ones. The outcome then waits in the exchange until `takeResponse`.
 * Exchanges enter themselves in the pool's lists and counter and take themselves out again, and
 * they share ownership of the pool, so it lasts as long as they do.
 */
#include "platform/net/system/HttpTransfers.h"

#include "base/Numbers.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <optional>
#include <vector>

namespace veldrane::platform {
namespace {

constexpr int kParallelDownloads = 8;
constexpr long kMaxRedirects = 5;
constexpr std::size_t kMaxBodyInMemory = std::size_t{256} << 20;
/// How long one poll may go on feeding downloads.
constexpr std::chrono::milliseconds kDownloadSlice{8};
/// The most that a request's time runs on between two polls. A process that polls no more for a while, as one that a
/// busy machine holds up or a test that drives another client meanwhile, takes an answer that came in the meantime
/// rather than counting it late.
constexpr double kLongestCountedGap = 1;

/// A file that takes its final name only when it is whole.
class PartialFile {
public:
    // When the file cannot be opened `_file` stays null, and `write` and `commit` then return
    // false.
    explicit PartialFile(const std::string& path)
        : _path(path), _partialPath(path + ".part"), _file(std::fopen(_partialPath.c_str(), "wbe")) {}
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    ~PartialFile() {
        if (_file)
            std::fclose(_file);
        if (!_committed)
            std::remove(_partialPath.c_str());
    }

    bool write(std::string_view bytes) {
        return _file && std::fwrite(bytes.data(), 1, bytes.size(), _file) == bytes.size();
    }

    // Closing comes before renaming because buffered bytes may fail to reach the disk only then.
    // After any failure `_committed` stays false and the destructor removes the partial file.
    bool commit() {
        _committed = _file && std::fclose(std::exchange(_file, nullptr)) == 0 &&
                     std::rename(_partialPath.c_str(), _path.c_str()) == 0;
        return _committed;
    }

private:
    std::string _path;
    std::string _partialPath;
    std::FILE* _file;
    bool _committed = false;
};

} // namespace

class HttpTransfers::Pool {
public:
    Pool() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Runs only after the last exchange has let go of the pool, so no easy handle is still
    // attached to the multi handle.
    ~Pool() {
        curl_multi_cleanup(multi);
        curl_global_cleanup();
    }

    void startDownloads();
    void finishExchanges();
    /// Ends the requests whose time is up.
    void expireExchanges();
    /// Counts the time since the last poll, up to `kLongestCountedGap`.
    void countTime();
    /// Moves every exchange on. Returns whether there is more to do for the downloads at once.
    bool advance();
    bool hasDownloads() const { return runningDownloads > 0 || !waitingDownloads.empty(); }

    CURLM* multi;
    std::list<Exchange*> waitingDownloads;
    /// The requests, which run against a deadline on `polledSeconds`.
    std::list<Exchange*> timedExchanges;
    // The clock for request deadlines. It moves only in `countTime`, so a pause of 5 seconds
    // between polls adds 1.
    double polledSeconds = 0;
    std::optional<std::chrono::steady_clock::time_point> lastPoll;
    int runningDownloads = 0;
};

class HttpTransfers::Exchange final : public Transfer {
public:
    Exchange(std::shared_ptr<Pool> pool, HttpRequest request, TransportSettings settings)
        : _pool(std::move(pool)), _request(std::move(request)), _settings(std::move(settings)) {
        if (_isDownload())
            _turn = _pool->waitingDownloads.insert(_pool->waitingDownloads.end(), this);
        else
            begin();
    }

    ~Exchange() override {
        _leaveLine();
        _release();
    }

    // Leaves the response empty, so a second call returns nothing.
    std::optional<HttpResponse> takeResponse() override { return std::exchange(_response, std::nullopt); }

    void begin() {
        // Must happen here, since `startDownloads` goes on taking the front of the line until
        // places or downloads run out.
        _leaveLine();
        _easy = curl_easy_init();
        _setTarget();
        _setTimeouts();
        _setSecurity();
        _set(CURLOPT_PRIVATE, this);
        _set(CURLOPT_NOSIGNAL, 1L);
        // libcurl keeps this pointer, like those to the exchange itself, so an exchange must stay
        // at its address while the handle lives.
        _set(CURLOPT_ERRORBUFFER, _errorText.data());
        _set(CURLOPT_ACCEPT_ENCODING, "");
        _set(CURLOPT_WRITEFUNCTION, &Exchange::onBytes);
        _set(CURLOPT_WRITEDATA, this);
        _set(CURLOPT_PREREQFUNCTION, &Exchange::onConnected);
        _set(CURLOPT_PREREQDATA, this);
        curl_multi_add_handle(_pool->multi, _easy);
        if (_isDownload())
            ++_pool->runningDownloads;
        else
            _timed = _pool->timedExchanges.insert(_pool->timedExchanges.end(), this);
    }

    bool isOverdue() const { return _pool->polledSeconds >= _deadline; }

    // Ends the exchange without asking libcurl for a result. `_release` also takes it out of
    // `timedExchanges`, so this must not be called while that list is being walked.
    void expire() {
        _response = HttpResponse{.url = _request.url,
                                 .error = HttpError{HttpError::Code::Timeout,
                                                    "No answer within " + numberToText(_request.timeout) + " seconds"}};
        _release();
    }

    void finish(CURLcode result) {
        // Comes before `_error`, which reports a failed commit. A 200 without a body has not
        // opened the file yet; `_file` does so here, and an empty file is stored.
        if (result == CURLE_OK && _writesToFile() && !_file().commit())
            _storageError = std::strerror(errno);

        HttpResponse response{.url = _request.url, .error = _error(result)};
        // Any HTTP status counts as an answer: a 404 has no `error`, only its status code and
        // body.
        if (!response.error) {
            curl_off_t size = 0;
            curl_easy_getinfo(_easy, CURLINFO_SIZE_DOWNLOAD_T, &size);
            response.wireBytes = static_cast<std::uint64_t>(size);
            response.statusCode = _status();
            response.body = std::move(_body);
        }
        _response = std::move(response);
        // Frees the easy handle, so everything read from it must have been read before.
        _release();
    }

private:
    static std::size_t onBytes(char* bytes, std::size_t, std::size_t count, void* self) {
        // A count other than the one given makes libcurl stop the transfer with a write error.
        return static_cast<Exchange*>(self)->_store({bytes, count}) ? count : 0;
    }

    /// libcurl repeats a request whose kept-alive connection dies unanswered, though the server may have acted on it.
    static int onConnected(void* self, char*, char*, int, int) {
        auto& exchange = *static_cast<Exchange*>(self);
        // libcurl calls this before each sending of a request. The first call sets `_sent`; a
        // second one aborts a POST, while a GET may go on, be it a repeat or a redirect.
        const bool repeat = std::exchange(exchange._sent, true);
        return repeat && exchange._request.method == HttpMethod::Post ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
    }

    static CURLcode onTlsContext(CURL*, void* context, void* path) {
        const int loaded = SSL_CTX_load_verify_file(static_cast<SSL_CTX*>(context), static_cast<const char*>(path));
        return loaded == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
    }

    // The libcurl function is variadic and converts nothing, so `value` must have the exact type
    // of the option: `1L` rather than `1` for a number.
    template <typename T> void _set(CURLoption option, T value) { curl_easy_setopt(_easy, option, value); }

    void _setTarget() {
        // A POST carries its parameters in the body and follows no redirect, so a 302 comes back
        // as the response. Other requests carry them in the query.
        if (_request.method == HttpMethod::Post) {
            _set(CURLOPT_URL, _request.url.c_str());
            _set(CURLOPT_COPYPOSTFIELDS, encodeForm(_request.params).c_str());
        } else {
            _set(CURLOPT_URL, withQuery(_request.url, _request.params).c_str());
            _set(CURLOPT_FOLLOWLOCATION, 1L);
            _set(CURLOPT_MAXREDIRS, kMaxRedirects);
        }
        // libcurl does not copy this list, so it is kept until `_release` has cleaned up the
        // handle.
        for (const auto& [name, value] : _request.headers)
            _headers = curl_slist_append(_headers, (name + ": " + value).c_str());
        if (_headers)
            _set(CURLOPT_HTTPHEADER, _headers);
        // With no proxy set, libcurl may still take one from the environment; local addresses are
        // then reached directly.
        if (_settings.proxy.empty())
            _set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        else
            _set(CURLOPT_PROXY, _settings.proxy.c_str());
    }

    void _setTimeouts() {
        // A request's time runs while it is polled; an endless timeout never comes due.
        if (!_isDownload()) {
            // With 12 seconds polled so far and a timeout of 30, the request is overdue at 42. A
            // negative timeout counts as zero.
            _deadline = _pool->polledSeconds + std::max(0.0, _request.timeout);
            return;
        }
        // Some 25 days at the most, which is no limit at all, and leaves the library room to count in milliseconds.
        const long milliseconds = std::max(1, toInt(std::round(_request.timeout * 1000)));
        _set(CURLOPT_CONNECTTIMEOUT_MS, milliseconds);
        _set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Gives up when less than a byte a second arrives for this long. Rounded up to whole
        // seconds, 2500 ms become 3, and the result is never 0, which would turn the check off.
        _set(CURLOPT_LOW_SPEED_TIME, (milliseconds + 999) / 1000);
        // Without a bound on the whole, a server that sends a byte now and then would hold the download for ever.
        if (_request.expectedBytes > 0) {
            // The timeout plus the time the expected size takes at the slowest rate: with a
            // timeout of 30, a size of 20 times `kSlowestDownload` allows 50 seconds.
            const double seconds = _request.timeout + static_cast<double>(_request.expectedBytes) / kSlowestDownload;
            _set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1, toInt(std::round(seconds * 1000)))));
        }
    }

    void _setSecurity() {
        _set(CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect may lead from http to https, but not from https back to http.
        _set(CURLOPT_REDIR_PROTOCOLS_STR, _request.url.starts_with("http:") ? "http,https" : "https");
        if (_settings.trustedCertificate.empty())
            return;
        // The folder of authorities is read on demand; the bundle would be parsed anew for each connection.
        _set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        _set(CURLOPT_SSL_CTX_FUNCTION, &Exchange::onTlsContext);
        // Points into the exchange's own copy of the settings, which outlives the handle.
        _set(CURLOPT_SSL_CTX_DATA, _settings.trustedCertificate.c_str());
    }

    bool _store(std::string_view bytes) {
        // Only the body of a 200 goes to the file. The page that comes with a 404 is kept in
        // memory, so it cannot take the place of the download.
        if (!_writesToFile()) {
            _body += bytes;
            return _body.size() <= kMaxBodyInMemory;
        }
        if (!_file().write(bytes))
            _storageError = std::strerror(errno);
        return !_storageError;
    }

    std::optional<HttpError> _error(CURLcode result) const {
        // Checked first, since libcurl knows a failed write only as a general write error and a
        // failed commit not at all.
        if (_storageError)
            return HttpError{HttpError::Code::Storage, *_storageError};
        if (result == CURLE_OK)
            return std::nullopt;
        // Only `onConnected` aborts in this way, when it refuses to repeat a POST.
        if (result == CURLE_ABORTED_BY_CALLBACK)
            return HttpError{HttpError::Code::Interrupted, "The connection closed without an answer"};
        return HttpError{_errorCode(result), _errorText[0] ? _errorText.data() : curl_easy_strerror(result)};
    }

    HttpError::Code _errorCode(CURLcode result) const {
        switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return HttpError::Code::InvalidUrl;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE: return HttpError::Code::Certificate;
        case CURLE_OPERATION_TIMEDOUT: return HttpError::Code::Timeout;
        // `_sent` tells whether a connection was ever ready for the request.
        default: return _sent ? HttpError::Code::Interrupted : HttpError::Code::CannotConnect;
        }
    }

    int _status() const {
        long status = 0;
        curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status);
        return static_cast<int>(status);
    }

    bool _isDownload() const { return !_request.downloadPath.empty(); }
    bool _writesToFile() const { return _isDownload() && _status() == 200; }
    PartialFile& _file() { return _partial ? *_partial : _partial.emplace(_request.downloadPath); }

    void _leaveLine() {
        if (_turn)
            _pool->waitingDownloads.erase(*std::exchange(_turn, std::nullopt));
    }

    // Does nothing when there is no handle, so it may follow `finish` or `expire`, and a download
    // still in line does not lower the count. The handle leaves the multi handle before it is
    // cleaned up, as libcurl requires. Dropping `_partial` deletes a file that was not committed.
    void _release() {
        if (!_easy)
            return;
        curl_multi_remove_handle(_pool->multi, _easy);
        curl_easy_cleanup(std::exchange(_easy, nullptr));
        curl_slist_free_all(std::exchange(_headers, nullptr));
        _partial.reset();
        if (_isDownload())
            --_pool->runningDownloads;
        if (_timed)
            _pool->timedExchanges.erase(*std::exchange(_timed, std::nullopt));
    }

    std::shared_ptr<Pool> _pool;
    HttpRequest _request;
    TransportSettings _settings;
    // List iterators stay valid while other exchanges come and go, so each can remove itself
    // directly.
    std::optional<std::list<Exchange*>::iterator> _turn;
    std::optional<std::list<Exchange*>::iterator> _timed;
    double _deadline = 0;
    CURL* _easy = nullptr;
    curl_slist* _headers = nullptr;
    bool _sent = false;
    std::array<char, CURL_ERROR_SIZE> _errorText{};
    std::string _body;
    std::optional<PartialFile> _partial;
    std::optional<std::string> _storageError;
    std::optional<HttpResponse> _response;
};

void HttpTransfers::Pool::startDownloads() {
    // `begin` shortens the line and raises the count: with 6 running and 5 waiting, 2 begin and 3
    // stay.
    while (runningDownloads < kParallelDownloads && !waitingDownloads.empty())
        waitingDownloads.front()->begin();
}

void HttpTransfers::Pool::finishExchanges() {
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        void* exchange = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &exchange);
        // The result is passed by value because `finish` removes the handle, after which the
        // message is no longer valid.
        static_cast<Exchange*>(exchange)->finish(message->data.result);
    }
}

void HttpTransfers::Pool::countTime() {
    const auto now = std::chrono::steady_clock::now();
    if (lastPoll)
        polledSeconds += std::min(std::chrono::duration<double>(now - *lastPoll).count(), kLongestCountedGap);
    lastPoll = now;
}

void HttpTransfers::Pool::expireExchanges() {
    // Collected first, because `expire` erases from the list being walked.
    std::vector<Exchange*> overdue;
    for (Exchange* exchange : timedExchanges)
        if (exchange->isOverdue())
            overdue.push_back(exchange);
    for (Exchange* exchange : overdue)
        exchange->expire();
}

HttpTransfers::HttpTransfers() : _pool(std::make_shared<Pool>()) {}

std::unique_ptr<Transfer> HttpTransfers::start(const HttpRequest& request, const TransportSettings& settings) {
    return std::make_unique<Exchange>(_pool, request, settings);
}

bool HttpTransfers::Pool::advance() {
    countTime();
    startDownloads();
    int running = 0;
    curl_multi_perform(multi, &running);
    // Finished exchanges go before expired ones, so an answer that arrives in the same round as
    // the deadline still counts.
    finishExchanges();
    expireExchanges();
    // A free place with a download waiting calls for another round at once. Otherwise this waits
    // up to 1 ms for network activity, but only while downloads run, so plain requests alone cause
    // no wait.
    int ready = runningDownloads < kParallelDownloads && !waitingDownloads.empty();
    if (!ready && runningDownloads > 0)
        curl_multi_poll(multi, nullptr, 0, 1, &ready);
    return ready > 0;
}

void HttpTransfers::poll() {
    // The first round runs whatever the time; more follow only while downloads have work ready and
    // the slice lasts.
    const auto deadline = std::chrono::steady_clock::now() + kDownloadSlice;
    while (_pool->advance() && std::chrono::steady_clock::now() < deadline) {
    }
}

void HttpTransfers::feedDownloads(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Unlike `poll`, this goes on when nothing is ready, and does nothing when no time is given.
    // Plain requests advance along with the downloads.
    while (_pool->hasDownloads() && std::chrono::steady_clock::now() < deadline)
        _pool->advance();
}

} // namespace veldrane::platform
