#pragma once

#include "base/Numbers.h"
#include "platform/app/SystemTime.h"

namespace veldrane {

/// Whole milliseconds from that system time until now.
inline int millisecondsSince(double start) {
    return toInt((systemTime() - start) * 1000);
}

/// When each step of the start-up ran, and the figures that the client data reports of them.
struct SelfUpdateProfile final : Singleton<SelfUpdateProfile> {
    /// System times; 0 until stamped.
    struct Span {
        double start_ts = 0;
        double end_ts = 0;

        void stampStart() { start_ts = systemTime(); }
        void stampEnd() { end_ts = systemTime(); }
    };

    /// `init` is the scan of the stored content, and `sync` the download. The game stamps the last two.
    Span connect, init, sync, login, startup;
    /// The bytes that had crossed the wire when the download was first reported.
    std::int64_t syncSize = 0;
    /// The same at the latest report.
    std::optional<std::int64_t> contentSyncPayloadSize;

    double g_gameLaunchTime = 0;
    /// Milliseconds.
    int g_manifestTotalTime = 0;
    int g_manifestDecodeTime = 0;
    int g_preSyncTotalTime = 0;
    int g_syncTime = 0;

    int g_syncedFiles = 0;
    int g_syncErrorCount = 0;
    int g_syncFailedPatchesCount = 0;
};

} // namespace veldrane
