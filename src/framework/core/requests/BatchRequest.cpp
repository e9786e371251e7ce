/*
 * Sends one request after another until a response ends the batch or an error does, then hands
 * over all responses together. `Start` puts the batch into the single `Running` slot, which holds
 * a reference to it between responses and, while occupied, refuses a second batch. `receive`
 * stores each response and goes on to `send` or `finish`.
 */
#include "framework/core/requests/BatchRequest.h"

#include "base/FunctionRef.h"
#include "base/Log.h"
#include "framework/net/NetController.h"

namespace veldrane::BatchRequest {
namespace {

class Batch final : public Object {
public:
    explicit Batch(Options options) : _options(std::move(options)) {}

    void start() {
        abandonOnError([this] {
            _document = _options.openLoadingDocument ? _options.openLoadingDocument()
                                                     : PopupHooks::GetInstance().LoadModal("batch_request_popup.rml");
            send();
        });
    }

private:
    void send() {
        NetController::GetInstance().netRequest({
            .controller = _options.controller,
            .action = _options.action,
            .params = params(),
            .callback = guard([this](const Value& response) { abandonOnError([&] { receive(response); }); }),
            ._onError = guard([this](const NetError&) { abandonOnError([this] { finish(false); }); }),
            ._noqueue = true,
        });
    }

    void receive(const Value& response) {
        _responses.push_back(response);
        NextRequest next = _options.onResponse ? _options.onResponse(response)
                                               : NextRequest{response["unfinished"_k].truthy(), _options.params};
        // Stored even when the work is done, because `finish` passes these parameters to the end
        // callback.
        _options.params = std::move(next.params);
        if (next.unfinished)
            send();
        else
            finish(true);
    }

    void finish(bool success) {
        _document.Close();
        // A missing `onError` falls back to `onFinished`, while one that holds an empty function
        // stays empty, and nothing is called.
        if (const EndCallback callback = success ? _options.onFinished : _options.onError.value_or(_options.onFinished))
            callback(_responses, success, params());
        if (!success)
            log::error("A BatchRequest error occurred");
        // Comes last, so that a `Start` from the end callback is still refused, and because it may
        // drop the last reference to this batch.
        release();
    }

    /// A callback that throws must not leave the popup up and every later batch refused.
    void abandonOnError(FunctionRef<void()> step) {
        try {
            step();
        } catch (...) {
            release();
            _document.Close();
            // The exception travels on, so a failure while opening the popup or sending the first
            // request surfaces from `Start`.
            throw;
        }
    }

    Value params() const { return _options.params.isPresent() ? _options.params : Value::map(); }
    static void release();

    Options _options;
    std::vector<Value> _responses;
    OpenedDocument _document;
};

struct Running {
    Ref<Batch> batch;
};

void Batch::release() {
    Runtime::get<Running>().batch.reset();
}

} // namespace

bool Start(Options options) {
    Running& running = Runtime::get<Running>();
    if (running.batch) {
        log::warning("Tried to start a batch request while one was already active");
        return false;
    }
    const Ref<Batch> batch = make<Batch>(std::move(options));
    // The slot is filled before `start`, so that a `Start` from `openLoadingDocument` is refused.
    // The local reference keeps the batch alive until `start` returns, even if the slot is emptied
    // meanwhile.
    running.batch = batch;
    batch->start();
    return true;
}

} // namespace veldrane::BatchRequest
