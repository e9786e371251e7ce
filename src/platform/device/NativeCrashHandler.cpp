/*
 * Keeps a crash report ready in memory and writes it to disk when the process receives a fatal
 * signal. While the program runs, slots and log lines collect in the handler's own strings, so the
 * signal path only has to copy them to a file. That path always writes to one fixed file name. The
 * next run's `start` finds the file, moves it to a dated report name and so learns of the crash.
 * Call `start` before asking about the previous run or reporting it.
 */
#include "platform/device/NativeCrashHandler.h"

#include "base/Log.h"
#include "platform/app/Process.h"
#include "platform/device/Digest.h"
#include "platform/device/ExternalServices.h"
#include "platform/storage/Files.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <exception>

namespace veldrane::platform {
namespace {

struct FatalSignal {
    int number;
    std::string_view name;
};

// `onFatalSignal` is installed for exactly these numbers, so its search through this table always
// finds an entry.
constexpr std::array<FatalSignal, 6> kFatalSignals = {{{SIGSEGV, "SIGSEGV"},
                                                       {SIGBUS, "SIGBUS"},
                                                       {SIGILL, "SIGILL"},
                                                       {SIGFPE, "SIGFPE"},
                                                       {SIGABRT, "SIGABRT"},
                                                       {SIGTRAP, "SIGTRAP"}}};

// In the order of `CrashSlot`, since `writeReport` pairs name and value by index. The assertion in
// the constructor checks the count but not the order, so a new slot needs its name at the same
// position here.
constexpr std::array kSlotNames = {"advertising_id", "bundle_id",      "game_id",         "game_data",  "game_sha",
                                   "user_id",        "environment",    "environment_url", "sync_phase", "sync_status",
                                   "cdn_index",      "asset_build_id", "script_backtrace"};

constexpr std::string_view kReportExtension = ".report";
constexpr std::size_t kReportsKept = 10;

// Signal dispositions belong to the process, so their state does too.
std::atomic<const NativeCrashHandler*> activeHandler;
// Index by index the partner of `kFatalSignals`. It is filled by `installSignals` and must not be
// filled twice, or our own handler would be recorded as the previous one.
std::array<struct sigaction, kFatalSignals.size()> previousActions;

void restoreSignals() {
    for (std::size_t index = 0; index < kFatalSignals.size(); ++index)
        sigaction(kFatalSignals[index].number, &previousActions[index], nullptr);
}

/// A stack overflow leaves no room for the handler on the stack that overflowed.
void ensureSignalStack() {
    // Static, because the kernel keeps using this memory long after the function has returned.
    alignas(16) static std::array<char, 128 * 1024> memory;
    stack_t stack{};
    // A stack that is already set up, for instance by a runtime library, is left in place. The
    // setting belongs to the calling thread.
    if (sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_DISABLE) != 0) {
        stack = {.ss_sp = memory.data(), .ss_flags = 0, .ss_size = memory.size()};
        sigaltstack(&stack, nullptr);
    }
}

void installSignals(void (*handler)(int)) {
    // The first trace loads the unwinder, which a signal handler must not do.
    void* frame = nullptr;
    backtrace(&frame, 1);
    ensureSignalStack();

    struct sigaction action{};
    action.sa_handler = handler;
    // Without this flag the handler would run on the ordinary stack even though another one is set
    // up.
    action.sa_flags = SA_ONSTACK;
    for (std::size_t index = 0; index < kFatalSignals.size(); ++index)
        sigaction(kFatalSignals[index].number, &action, &previousActions[index]);
}

// Stops at the first piece that fails. A short write counts as a failure, and `write` is used
// directly because it may be called in a signal handler.
bool put(int file, std::initializer_list<std::string_view> pieces) {
    return std::all_of(pieces.begin(), pieces.end(), [file](std::string_view piece) {
        return ::write(file, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size());
    });
}

} // namespace

NativeCrashHandler::NativeCrashHandler()
    : _eventId(makeUuid()), _directory(Process::Current().directories.data + "/crashes"),
      _crashPath(_directory + "/latest.crash") {
    // Stands here because `kSlotCount` is private to the class.
    static_assert(kSlotNames.size() == kSlotCount);
}

NativeCrashHandler::~NativeCrashHandler() {
    // Gives the signals back only if this object still holds them. After a crash `activeHandler`
    // is already null and the previous actions are already in force.
    if (const NativeCrashHandler* self = this; activeHandler.compare_exchange_strong(self, nullptr))
        restoreSignals();
}

void NativeCrashHandler::start() {
    if (_started)
        return;
    _started = true;
    if (const FileResult result = files::createDirectory(_directory, FileAccess::OwnerOnly); !result)
        log::warning("Crash reports cannot be stored: %s", result.error);
    // Runs before the new report is moved in, so that the report of the last crash cannot be among
    // those removed.
    removeOldReports();
    // The move succeeds only if the last run left a crash file, which makes it the test for a
    // crash as well. It also clears the fixed name, so the same crash is not found again at the
    // next start.
    if (std::string path = newReportPath(); files::move(_crashPath, path))
        _previousReport = std::move(path);
    // If another handler was active, the signals are already ours and only the pointer changes.
    if (!activeHandler.exchange(this))
        installSignals(onFatalSignal);
}

void NativeCrashHandler::onFatalSignal(int signal) {
    // Comes first, so that a different fatal signal raised while the report is written goes to the
    // previous action instead of back into this function.
    restoreSignals();
    const auto* fatal = std::find_if(kFatalSignals.begin(), kFatalSignals.end(),
                                     [signal](const FatalSignal& candidate) { return candidate.number == signal; });
    // The exchange gives the handler to one caller, so two threads that fault together do not both
    // write the file. The path was built in the constructor because building it here would
    // allocate.
    if (const NativeCrashHandler* handler = activeHandler.exchange(nullptr))
        handler->writeReport(handler->_crashPath.c_str(), fatal->name);
    // The signal is blocked while its handler runs, so this one stays pending until the return and
    // then meets the previous action, which by default ends the process.
    std::raise(signal);
}

// Runs inside a signal handler: nothing here may allocate or lock.
bool NativeCrashHandler::writeReport(const char* path, std::string_view cause) const {
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    bool written = put(file, {"event_id: ", _eventId, "\ncause: ", cause, "\n\n[trace]\n"});
    std::array<void*, 128> frames{};
    backtrace_symbols_fd(frames.data(), backtrace(frames.data(), static_cast<int>(frames.size())), file);

    // `&=` still makes the call after an earlier failure, so each later section is attempted and a
    // damaged report holds as much as possible.
    written &= put(file, {"\n[data]\n"});
    for (std::size_t index = 0; index < kSlotCount; ++index)
        written &= put(file, {kSlotNames[index], ": ", _slots[index], "\n"});
    written &= put(file, {"\n[log]\n"});
    // With 250 lines logged, this runs from 150 to 249 and reads the entries 50 to 99 and then 0
    // to 49, oldest first.
    for (std::size_t line = firstLogLine(); line < _logCount; ++line)
        written &= put(file, {_log[line % kLogCapacity], "\n"});
    // The file is closed first, whatever `written` says.
    return ::close(file) == 0 && written;
}

void NativeCrashHandler::appendLog(std::string_view line) {
    _log[_logCount % kLogCapacity] = line;
    ++_logCount;
}

bool NativeCrashHandler::writeDump() {
    // Creates the directory itself, so a dump does not depend on `start`. It takes a dated name
    // rather than the crash file's, or the next run would mistake it for a crash.
    return files::createDirectory(_directory, FileAccess::OwnerOnly) && writeReport(newReportPath().c_str(), "dump");
}

void NativeCrashHandler::forceCrash(std::string_view reason, CrashKind kind) {
    appendLog(std::string("Forced crash: ").append(reason));
    switch (kind) {
    case CrashKind::BadAccess: std::raise(SIGSEGV); break;
    case CrashKind::IllegalInstruction: std::raise(SIGILL); break;
    case CrashKind::Arithmetic: std::raise(SIGFPE); break;
    case CrashKind::UncaughtException: std::terminate();
    case CrashKind::Abort: break;
    }
    // Reached for `Abort`, and also when a raised signal did not end the process, which keeps the
    // promise not to return.
    std::abort();
}

/// The names sort by age.
std::string NativeCrashHandler::newReportPath() const {
    // The seconds come first for the order, and the identifier keeps two reports of the same
    // second apart.
    return (_directory + "/" + std::to_string(std::time(nullptr)) + "-" + makeUuid()).append(kReportExtension);
}

std::vector<std::string> NativeCrashHandler::getStoredReports() const {
    std::vector<std::string> paths;
    for (const std::string& name : files::list(_directory))
        if (name.ends_with(kReportExtension))
            paths.push_back(_directory + "/" + name);
    return paths;
}

void NativeCrashHandler::removeOldReports() const {
    const std::vector<std::string> reports = getStoredReports();
    // With 13 reports the indexes 0, 1 and 2 are removed. Adding on the left avoids the unsigned
    // underflow that `size() - kReportsKept` would give for fewer than ten.
    for (std::size_t index = 0; index + kReportsKept < reports.size(); ++index)
        files::remove(reports[index]);
}

void NativeCrashHandler::reportPreviousCrash() {
    if (didCrashLastRun())
        CrashUpload::GetInstance().sendReport(_dsn, _previousReport, "");
}

void NativeCrashHandler::sendCrashReports(std::string_view endpoint, std::string_view message) {
    for (std::string& path : getStoredReports())
        CrashUpload::GetInstance().sendReport(std::string(endpoint), std::move(path), std::string(message));
}

} // namespace veldrane::platform
