#pragma once

#include "base/Value.h"
#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldrane {

/// How the sandbox is to treat the requests whose name has `match` in it. A call's name is "controller/action", that
/// of any other request its path.
struct SandboxFault {
    enum class Mode {
        /// Answers with `status` and `body`, and does nothing else.
        Respond,
        /// These three act on the request and then fail to answer it.
        Stall,
        Truncate,
        Drop,
        /// Acts on the request and answers it after `seconds`.
        Delay,
        /// Acts on the request and sends the head of its answer, then the body a byte every `seconds`.
        Drip,
    };

    std::string match;
    Mode mode = Mode::Respond;
    int status = 500;
    std::string body;
    /// How many requests it strikes; all of them when absent.
    std::optional<int> count;
    double seconds = 0;
};

/// How the sandbox is to spoil the game's answers and pushed messages: it drops fields, gives them another kind of
/// value, or puts absurd numbers in them, in the envelope and in the records alike.
struct SandboxMutation {
    /// The same seed spoils the same answers the same way.
    int seed = 0;
    /// Only the answers to calls whose name has this in it.
    std::string match;
    /// How many answers it spoils; all of them when absent.
    std::optional<int> count;
    /// Whether it spoils what the real-time channel pushes, until the next reset.
    bool pushes = true;
};

/// The real sandbox program, on free ports and with a state of its own. Declare it before the `TestClient`, and name it
/// in the client's options. The controls block until they have taken effect, and throw when they fail.
class SandboxProcess {
public:
    /// Serves `content/game` unless another folder is named. The options are the program's own, such as
    /// `--peer-patience`, and hold for its restarts too.
    explicit SandboxProcess(std::string contentFolder = {}, std::vector<std::string> options = {});
    ~SandboxProcess();
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    void stop();
    /// Whether the program still runs.
    bool isRunning() const;
    /// Has the program die as a kill would, at the `count`th statement that writes to its database from now on.
    void dieAtWrite(int count);
    /// Comes back on the same ports with the same players. Their sessions are lost.
    void restart();

    /// The keys that point a client here, and the file that holds them for the client's `-c` option.
    const Value& configuration() const { return _configuration; }
    std::string configurationPath() const { return _state.path() + "/client.json"; }
    /// Everything that the sandbox has logged so far, across its restarts.
    std::string log() const;
    /// Points the current `Runtime` here, without the help of the start-up.
    void configureClient() const;
    /// The address of a content file.
    std::string contentUrl(const std::string& path) const;

    /// Returns the new server time.
    double advanceClock(double seconds);
    /// The kingdom's own time. A record that the kingdom judges against its clock takes its moments from this, not from
    /// the client's `serverTime()`, which runs ahead of the kingdom by as much as an answer took to come back, and by
    /// any time that the test had the client skip.
    double now() { return advanceClock(0); }
    /// Moves the kingdom's time on until `moment` lies `margin` seconds behind it, measured on the kingdom's own clock;
    /// a clock already past that stays where it is. Returns the kingdom's time.
    double advanceClockPast(double moment, double margin = 1);
    /// Stops the kingdom's time, so that only `advanceClock` moves it, for a test that compares two moments; or lets it
    /// run on from where it stood. A restart lets it run. Returns the kingdom's time.
    double holdClock(bool hold = true);
    /// Cuts every connection and refuses new ones, or stops doing so.
    void refuse(bool refusing = true);
    void fail(const SandboxFault& fault);
    void mutate(const SandboxMutation& mutation);
    /// Lays fields over the answers of a start-up call, such as a `patch` over those of "game_session/start".
    void amend(const std::string& action, const Value& fields);
    /// Ends all faults, mutations and amendments, and forgets the requests.
    void reset();
    /// The chat address, credential, domain and stream port of a player or bot, as a foreign client needs them.
    Value chatAccount(std::int64_t userId);
    /// The chat rooms as the game server last made them, by address.
    Value chatRooms();
    /// Ends the chat server at once, as a crash would, or starts it again.
    void stopChat(bool stop);

    /// Changes a player's records, given as deltas, and pushes the change.
    void setRecords(std::int64_t userId, const Value& deltas);
    /// Lays fields over a tile of the map that the kingdom holds, and pushes the change.
    void setTile(int provinceId, int chunkId, int tileId, const Value& fields);
    void pushEvent(std::int64_t userId, const std::string& event, const Value& payload = {});
    /// Delivers `count` letters from one player to another in one commit, subjects numbered from 1 after `subject`.
    void sendLetters(std::int64_t from, std::int64_t to, int count, const std::string& subject,
                     const std::string& body = {});

    /// The names of the requests so far.
    std::vector<std::string> requests() const;
    /// What has been published on the metrics service, as a list of `{channel, message}`.
    Value metrics() const;
    /// The file in which an older sandbox kept a player, which a new kingdom reads once.
    std::string playerPath(std::int64_t userId) const;
    /// The database that holds the sandbox's whole state.
    std::string databasePath() const { return _state.path() + "/kingdom.db"; }
    /// A player as the sandbox last saved it: `{"records": {class key: {record key: fields}}, "notes": {...},
    /// "is_bot": ...}`. Absent when there is no such player. The sandbox must be running.
    Value savedPlayer(std::int64_t userId) const;
    /// Answers the `kingdom` control with these parameters (`seed`, `bots`, `paused`, `bots_act_on_players`, `act`,
    /// `move`): the settings and the bots' latest acts.
    Value kingdom(const Value& params = {}) const;
    /// What a remote-control tool needs to join the publish/subscribe service as the controller: `endpoint`, `appkey`,
    /// `role`, `secret`, `publish` and `subscribe`.
    Value remoteControl() const { return _control("remote_control"); }
    /// Whether the tutorial is served: new players play the first-time part, and contextual slices are offered. A
    /// sandbox of the tests starts without it, so that a new player is in the city at once; `./run` serves it.
    void firstTimeTutorial(bool on) const { kingdom({{"tutorial", on}}); }
    /// Whether the kingdom answers the developer tools' requests. A sandbox starts without them, as a kingdom that
    /// others join must; a restart keeps what the test chose.
    void developerRequests(bool on);

    /// A port held for one sandbox against the others of any test process: a lock on a file named by the port, which
    /// goes with the holder, also when the process dies.
    class PortLock {
    public:
        static std::optional<PortLock> take(const std::filesystem::path& path);
        PortLock(PortLock&& other) noexcept : _file(std::exchange(other._file, -1)) {}
        PortLock& operator=(PortLock&& other) noexcept {
            std::swap(_file, other._file);
            return *this;
        }
        ~PortLock();

    private:
        PortLock() = default;
        int _file = -1;
    };

private:
    std::string logPath() const { return _state.path() + "/sandbox.log"; }
    void _start(const std::vector<std::string>& extraArguments);
    Value _control(const std::string& command, const Value& params = {}) const;

    TemporaryDirectory _state;
    std::string _contentFolder;
    std::vector<std::string> _options;
    Value _configuration;
    /// What the controls ask for, from the state folder.
    std::string _controlToken;
    bool _developerRequests = false;
    int _processId = 0;
    std::vector<PortLock> _ports;
};

} // namespace veldrane
