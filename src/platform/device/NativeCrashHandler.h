#pragma once

#include "base/Runtime.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::platform {

/// The named values that go into every crash report.
enum class CrashSlot {
    AdvertisingId,
    BundleId,
    GameId,
    GameData,
    GameSha,
    UserId,
    Environment,
    EnvironmentUrl,
    SyncPhase,
    SyncStatus,
    CdnIndex,
    AssetBuildId,
    ScriptBacktrace,
};

enum class CrashKind { Abort, BadAccess, IllegalInstruction, Arithmetic, UncaughtException };

/// By the value of `CrashKind`.
inline constexpr std::array<std::string_view, 5> kCrashKindNames = {"abort", "bad access", "illegal instruction",
                                                                    "arithmetic", "uncaught exception"};

/// Writes a report with the slots, the last log lines and a native trace when a fatal signal arrives.
class NativeCrashHandler final : public Singleton<NativeCrashHandler> {
public:
    NativeCrashHandler();
    ~NativeCrashHandler();

    /// Looks for a crash of the previous run and takes over the fatal signals until the `Runtime` ends.
    void start();
    bool isStarted() const { return _started; }
    /// Known once `start` has run.
    bool didCrashLastRun() const { return !_previousReport.empty(); }
    /// Names the report that this run would leave.
    const std::string& getEventId() const { return _eventId; }

    void set(CrashSlot slot, std::string_view value) { _slots[static_cast<std::size_t>(slot)] = value; }
    const std::string& get(CrashSlot slot) const { return _slots[static_cast<std::size_t>(slot)]; }
    bool hasScriptBacktrace() const { return !get(CrashSlot::ScriptBacktrace).empty(); }
    void appendLog(std::string_view line);

    /// Stores a report of this moment and carries on.
    bool writeDump();
    [[noreturn]] void forceCrash(std::string_view reason, CrashKind kind = CrashKind::Abort);

    /// Full paths.
    std::vector<std::string> getStoredReports() const;
    /// The address of the crash-reporting service.
    void setDsn(std::string dsn) { _dsn = std::move(dsn); }
    /// Hands the report of the previous run's crash, if there was one, to `CrashUpload`.
    void reportPreviousCrash();
    /// Hands every stored report to `CrashUpload`.
    void sendCrashReports(std::string_view endpoint, std::string_view message);

private:
    static constexpr std::size_t kSlotCount = static_cast<std::size_t>(CrashSlot::ScriptBacktrace) + 1;
    static constexpr std::size_t kLogCapacity = 100;

    static void onFatalSignal(int signal);
    bool writeReport(const char* path, std::string_view cause) const;
    std::size_t firstLogLine() const { return _logCount > kLogCapacity ? _logCount - kLogCapacity : 0; }
    std::string newReportPath() const;
    void removeOldReports() const;

    std::string _eventId;
    std::string _directory;
    std::string _crashPath;
    std::string _previousReport;
    std::string _dsn;
    std::array<std::string, kSlotCount> _slots;
    std::array<std::string, kLogCapacity> _log;
    std::size_t _logCount = 0;
    bool _started = false;
};

} // namespace veldrane::platform
