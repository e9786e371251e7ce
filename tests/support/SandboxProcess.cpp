#include "support/SandboxProcess.h"

#include "base/Json.h"
#include "framework/engine/ZRConfig.h"
#include "platform/app/Process.h"
#include "platform/net/NetworkEngine.h"
#include "platform/net/Reachability.h"
#include "platform/storage/Files.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace veldrane {
namespace {

using namespace platform;

/// Returns the process id once the program has written its first line; 0 if it never does. What it logs goes to the
/// end of `logPath`.
int spawnAndAwaitLine(std::vector<std::string> command, const std::string& logPath) {
    std::vector<char*> arguments;
    for (std::string& word : command)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    std::array<int, 2> output{};
    if (pipe2(output.data(), O_CLOEXEC) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The sandbox reads no terminal: in a background run, a read of one would stop it before its first line.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t id = 0;
    const bool spawned = posix_spawn(&id, arguments[0], &actions, nullptr, arguments.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);

    char last = 0;
    while (last != '\n' && read(output[0], &last, 1) == 1) {
    }
    close(output[0]);
    return spawned && last == '\n' ? id : 0;
}

std::string origin(const Value& url) {
    const std::string text = url.text();
    return text.substr(0, text.rfind('/'));
}

std::string portOf(const Value& url) {
    return origin(url).substr(origin(url).rfind(':') + 1);
}

/// Where the system's range of ports for the near ends of outgoing connections begins.
int firstEphemeralPort() {
    const std::string range = files::read("/proc/sys/net/ipv4/ip_local_port_range").value_or("");
    return static_cast<int>(Value(range.substr(0, range.find_first_of(" \t"))).optionalNumber().value_or(32768));
}

/// Where the tests' sandboxes mark the ports they hold, one lock file a port.
std::filesystem::path portLockFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "veldrane-sandbox-ports";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

/// Ports below that range, for the game server and the chat server. A port from within it could be taken by any
/// process's outgoing connection while the sandbox is down for a restart, which could then not listen there again.
/// Each port is locked for as long as its sandbox lives: while a sandbox refuses, or is down for a restart, its ports
/// are free in the system's eyes, and another test's sandbox on one of them would take this one's client.
std::vector<std::string> freshPorts(std::vector<SandboxProcess::PortLock>& locks) {
    constexpr int kLowest = 10'000;
    const int end = firstEphemeralPort();
    if (end - kLowest < 1'000)
        return {};
    static std::mt19937 dice{std::random_device{}()};
    std::uniform_int_distribution<int> draw(kLowest, end - 1);
    const auto folder = portLockFolder();
    std::vector<std::string> numbers;
    while (numbers.size() < 4) {
        const int port = draw(dice);
        if (auto lock = SandboxProcess::PortLock::take(folder / std::to_string(port))) {
            locks.push_back(std::move(*lock));
            numbers.push_back(std::to_string(port));
        }
    }
    return {"--port",      numbers[0], "--tls-port",         numbers[1],
            "--chat-port", numbers[2], "--chat-stream-port", numbers[3]};
}

/// Seconds that a control may take before it counts as failed.
constexpr double kControlPatience = 300;

/// Others may listen on a port drawn at random; a few draws find two free ones.
constexpr int kPortDraws = 10;

/// The sample kingdom keeps days of its own: a kingdom event runs from one to seven o'clock, the solo events turn every
/// three hours, and provinces, sales and schedules turn at midnight. So that a test sees the same day whenever it runs,
/// the kingdom's clock is set to half past ten of the day nearest to the real time. VELDRANE_KINGDOM_HOUR sets another
/// hour of that day, so that the journeys can be tried at any time of the kingdom's day.
constexpr double kDay = 86400;
constexpr double kKingdomTimeOfDay = 10.5 * 3600;

/// The seconds that the kingdom's clock stands apart from the real time, kept by the kingdom's new state.
double kingdomClockOffset() {
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const char* hour = std::getenv("VELDRANE_KINGDOM_HOUR");
    double offset = (hour ? std::atof(hour) * 3600 : kKingdomTimeOfDay) - std::fmod(now, kDay);
    if (offset > kDay / 2)
        offset -= kDay;
    else if (offset < -kDay / 2)
        offset += kDay;
    return offset;
}

} // namespace

SandboxProcess::SandboxProcess(std::string contentFolder, std::vector<std::string> options)
    : _contentFolder(contentFolder.empty() ? findInstallDirectory() + "/content/game" : std::move(contentFolder)),
      _options(std::move(options)) {
    if (!files::write(_state.path() + "/clock_offset", fmt::format("{:.3f}", kingdomClockOffset())))
        throw std::runtime_error("The kingdom's clock could not be set in " + _state.path());
    for (int draw = 1;; ++draw) {
        try {
            _ports.clear();
            _start(freshPorts(_ports));
            firstTimeTutorial(false);
            return;
        } catch (const std::runtime_error&) {
            if (draw == kPortDraws)
                throw;
        }
    }
}

std::optional<SandboxProcess::PortLock> SandboxProcess::PortLock::take(const std::filesystem::path& path) {
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0)
        return std::nullopt;
    PortLock lock;
    lock._file = file;
    if (flock(file, LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return lock;
}

SandboxProcess::PortLock::~PortLock() {
    if (_file >= 0)
        close(_file);
}

SandboxProcess::~SandboxProcess() {
    stop();
}

void SandboxProcess::stop() {
    if (_processId == 0)
        return;
    kill(_processId, SIGTERM);
    waitpid(std::exchange(_processId, 0), nullptr, 0);
    if (testing::Test::HasFailure())
        fmt::print(stderr, "The sandbox logged:\n{}", log());
}

bool SandboxProcess::isRunning() const {
    // Leaves an ended process unreaped, so that its id is not given to another before `stop` has waited for it.
    siginfo_t ended{};
    return _processId != 0 && waitid(P_PID, static_cast<id_t>(_processId), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           ended.si_pid == 0;
}

void SandboxProcess::dieAtWrite(int count) {
    _control("die", {{"at_write", count}});
}

std::string SandboxProcess::log() const {
    return files::read(logPath()).value_or("");
}

void SandboxProcess::restart() {
    stop();
    _start({"--port", portOf(_configuration["server"]), "--tls-port", portOf(_configuration["ssl_server"]),
            "--chat-port", portOf(_configuration["chat_server"]), "--chat-stream-port",
            _configuration["chat_stream_port"].toString()});
    if (_developerRequests)
        developerRequests(true);
}

void SandboxProcess::developerRequests(bool on) {
    kingdom({{"developer_requests", on}});
    _developerRequests = on;
}

void SandboxProcess::configureClient() const {
    for (const auto& [key, value] : _configuration.fields())
        ZRConfig::set(key, value);
    NetworkEngine::GetInstance().settings.trustedCertificate = _configuration["trusted_certificate"].text();
    Reachability::GetInstance().overrideInternetStatus(InternetStatus::ReachableViaWiFi);
}

std::string SandboxProcess::contentUrl(const std::string& path) const {
    return origin(_configuration["ssl_server"]) + "/content/" + percentEncode(path, "/");
}

double SandboxProcess::advanceClock(double seconds) {
    return _control("clock", {{"advance", seconds}})["time"].number();
}

double SandboxProcess::advanceClockPast(double moment, double margin) {
    const double time = now();
    return moment + margin > time ? advanceClock(moment + margin - time) : time;
}

double SandboxProcess::holdClock(bool hold) {
    return _control("clock", {{"hold", hold}})["time"].number();
}

void SandboxProcess::refuse(bool refusing) {
    _control("refuse", {{"on", refusing}});
}

void SandboxProcess::fail(const SandboxFault& fault) {
    constexpr std::array kModeNames{"respond", "stall", "truncate", "drop", "delay", "drip"};
    _control("fail", {{"match", fault.match},
                      {"mode", kModeNames[static_cast<std::size_t>(fault.mode)]},
                      {"status", fault.status},
                      {"body", fault.body},
                      {"count", fault.count},
                      {"seconds", fault.seconds}});
}

void SandboxProcess::mutate(const SandboxMutation& mutation) {
    _control(
        "mutate",
        {{"seed", mutation.seed}, {"match", mutation.match}, {"count", mutation.count}, {"pushes", mutation.pushes}});
}

void SandboxProcess::amend(const std::string& action, const Value& fields) {
    _control("amend", {{"action", action}, {"fields", json::encode(fields)}});
}

Value SandboxProcess::chatAccount(std::int64_t userId) {
    return _control("chat_account", {{"user_id", userId}});
}

Value SandboxProcess::chatRooms() {
    return _control("chat_rooms");
}

void SandboxProcess::stopChat(bool stop) {
    _control("chat", {{"stop", stop}});
}

void SandboxProcess::reset() {
    _control("reset");
}

void SandboxProcess::setRecords(std::int64_t userId, const Value& deltas) {
    _control("records", {{"user_id", userId}, {"deltas", json::encode(deltas)}});
}

void SandboxProcess::setTile(int provinceId, int chunkId, int tileId, const Value& fields) {
    _control(
        "tile",
        {{"province_id", provinceId}, {"chunk_id", chunkId}, {"tile_id", tileId}, {"fields", json::encode(fields)}});
}

void SandboxProcess::pushEvent(std::int64_t userId, const std::string& event, const Value& payload) {
    _control("event", {{"user_id", userId}, {"name", event}, {"payload", json::encode(payload)}});
}

void SandboxProcess::sendLetters(std::int64_t from, std::int64_t to, int count, const std::string& subject,
                                 const std::string& body) {
    _control("letters", {{"user_id", from}, {"to", to}, {"count", count}, {"subject", subject}, {"body", body}});
}

std::vector<std::string> SandboxProcess::requests() const {
    std::vector<std::string> names;
    for (const Value& name : _control("requests").items())
        names.push_back(name.text());
    return names;
}

Value SandboxProcess::metrics() const {
    return _control("metrics");
}

std::string SandboxProcess::playerPath(std::int64_t userId) const {
    return _state.path() + "/players/" + std::to_string(userId) + ".json";
}

Value SandboxProcess::savedPlayer(std::int64_t userId) const {
    return _control("player", {{"user_id", userId}});
}

Value SandboxProcess::kingdom(const Value& params) const {
    return _control("kingdom", params);
}

void SandboxProcess::_start(const std::vector<std::string>& extraArguments) {
    const auto program = std::filesystem::read_symlink("/proc/self/exe").replace_filename("veldrane_sandbox");
    std::vector<std::string> command{program,     "--state",      _state.path(),
                                     "--content", _contentFolder, "--exit-with-parent"};
    command.insert(command.end(), _options.begin(), _options.end());
    command.insert(command.end(), extraArguments.begin(), extraArguments.end());
    _processId = spawnAndAwaitLine(std::move(command), logPath());
    if (_processId == 0)
        throw std::runtime_error("The sandbox did not start. It logged:\n" + log());
    _configuration = json::decode(files::read(configurationPath()).value()).value();
    _controlToken = files::read(_state.path() + "/control_token").value();
}

Value SandboxProcess::_control(const std::string& command, const Value& params) const {
    // A control that moves the clock on has the bots that are due take their turns first, which on a loaded machine
    // takes a while; the controls block until they have taken effect in any case.
    HttpRequest request{.url = _configuration["sandbox_control"].text() + command,
                        .method = HttpMethod::Post,
                        .headers = {{"Authorization", "Bearer " + _controlToken}},
                        .timeout = kControlPatience};
    for (const auto& [name, value] : params.fields())
        request.params.emplace_back(name, value.toString());

    const auto transport = makeSystemTransport();
    const auto transfer = transport->start(request, {});
    std::optional<HttpResponse> response;
    for (; !(response = transfer->takeResponse()); usleep(500))
        transport->poll();
    if (!response->isOk())
        throw std::runtime_error("The sandbox control " + command +
                                 " failed: " + (response->error ? response->error->message : response->body));
    return json::decode(response->body).value();
}

} // namespace veldrane
