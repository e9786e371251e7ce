/*
 * Compares the content engine's sync of 2,000 files with a minimal libcurl download of the same
 * files from the same sandbox server. syncOverBareDownload writes the files and their manifest
 * once, starts the sandbox over that folder, then times both sides in turn and divides their best
 * runs. Each run writes into a new temporary directory, so files fetched by an earlier run are not
 * there to be reused. A failed transfer on either side throws instead of yielding a figure.
 */
#include "Figure.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "platform/app/Application.h"
#include "platform/app/Process.h"
#include "platform/content/ContentEngine.h"
#include "platform/device/Digest.h"
#include "support/SandboxProcess.h"
#include "support/TemporaryDirectory.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace veldrane::bench {
namespace {

using namespace platform;

// With kFileSize this makes 40 MB per run: 2,000 files of 20,000 bytes.
constexpr int kFiles = 2000;
constexpr std::size_t kFileSize = 20'000;
constexpr int kParallelDownloads = 8;
constexpr int kRuns = 3;

/// Real time, since waiting for frames and sockets is part of what is measured.
double secondsFor(FunctionRef<void()> work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Manifest writeFiles(const std::string& folder) {
    Value entries = Value::list();
    for (int number = 0; number < kFiles; ++number) {
        const std::string name = std::to_string(number);
        // Random bytes hardly compress, so a transfer carries about the full size.
        const std::string bytes = randomBytes(kFileSize);
        files::write(folder + "/" + name, bytes);
        entries.push({{"path", name}, {"group", "essential"}, {"size", kFileSize}, {"hash", sha256Hex(bytes)}});
    }
    return Manifest::FromJson(json::encode({{"manifest_version", 1}, {"hash_strategy", "sha256"}, {"files", entries}}))
        .value();
}

double secondsToSync(const SandboxProcess& sandbox, const Manifest& manifest) {
    // Declared before the runtime, so that the directory outlives it: locals are destroyed in
    // reverse order.
    const TemporaryDirectory home;
    Process::Current().directories = {.data = home.path() + "/data", .cache = home.path() + "/cache"};
    const Runtime runtime;
    sandbox.configureClient();
    ContentEngine& engine = ContentEngine::GetInstance();
    engine.setBaseCdnUrls({sandbox.contentUrl("")});
    engine.addManifest(manifest);
    // The setup above stays out of the time. The completion signal ends the application's loop,
    // which is what lets run() return.
    return secondsFor([&] {
        const Ref<SyncOperation> sync = engine.syncContentManifest(ContentEngine::kEssentialGroup);
        const Connection done = sync->onComplete.connect([] { Application::GetInstance().exit(); });
        Application::GetInstance().run();
        // A sync can complete without having every file, and would then look fast.
        if (sync->getFileCount() != kFiles)
            throw ScriptError("The sync failed: " + sync->getErrorMessage());
    });
}

void addBareDownload(CURLM* multi, const SandboxProcess& sandbox, const std::string& folder, const std::string& name) {
    CURL* easy = curl_easy_init();
    std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    // libcurl copies string options, so these temporaries may end with the statement.
    curl_easy_setopt(easy, CURLOPT_URL, sandbox.contentUrl(name).c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, sandbox.configuration()["trusted_certificate"].text().c_str());
    // The asterisk turns proxies off for every host, even one set in the environment.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    // A status of 400 or more becomes a failed transfer, instead of an error page saved as the
    // file.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // With no write callback set, libcurl writes to this file itself. The private pointer lets
    // finishBareDownloads find the file again and close it.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, file);
    curl_multi_add_handle(multi, easy);
}

// Drains the transfers that have ended and returns their number, closing the file and freeing the
// handle of each. Those still running stay in the multi handle for a later call.
int finishBareDownloads(CURLM* multi) {
    int finished = 0;
    for (int left = 0; const CURLMsg* message = curl_multi_info_read(multi, &left); ++finished) {
        if (message->data.result != CURLE_OK)
            throw ScriptError(curl_easy_strerror(message->data.result));
        // Copied out first, because the message is no longer valid once its handle is removed.
        CURL* easy = message->easy_handle;
        void* file = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &file);
        std::fclose(static_cast<std::FILE*>(file));
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    return finished;
}

double secondsToDownloadBare(const SandboxProcess& sandbox) {
    const TemporaryDirectory target;
    return secondsFor([&] {
        CURLM* multi = curl_multi_init();
        for (int begun = 0, finished = 0; finished < kFiles;) {
            // Keeps up to eight transfers going: with 8 begun and 3 finished, files 8, 9 and 10
            // are added in one pass.
            for (; begun < kFiles && begun - finished < kParallelDownloads; ++begun)
                addBareDownload(multi, sandbox, target.path(), std::to_string(begun));
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
            int running = 0;
            curl_multi_perform(multi, &running);
            finished += finishBareDownloads(multi);
        }
        curl_multi_cleanup(multi);
    });
}

double syncOverBareDownload() {
    const TemporaryDirectory served;
    const Manifest manifest = writeFiles(served.path());
    const SandboxProcess sandbox(served.path());
    double ours = std::numeric_limits<double>::infinity();
    double bare = ours;
    for (int run = 0; run < kRuns; ++run) {
        // The sides alternate and the least of three runs is kept for each, so that a busy spell
        // on the machine weighs less.
        ours = std::min(ours, secondsToSync(sandbox, manifest));
        bare = std::min(bare, secondsToDownloadBare(sandbox));
    }
    return ours / bare;
}

const Figure contentSync("content.sync", 2, syncOverBareDownload);

} // namespace
} // namespace veldrane::bench
