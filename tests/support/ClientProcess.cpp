/*
 * Runs the client as a child process, one at a time, and watches it from outside. Starting ends
 * the previous run, prepares arguments and environment, then forks and executes the program with
 * both output streams going to a file in the home folder. Waiting polls a condition together with
 * the child's state, and reaching the game is such a wait on the text of that file. The process id
 * ties these together: it is 0 unless a child is still to be reaped.
 */
#include "support/ClientProcess.h"

#include "platform/storage/Files.h"
#include "support/SandboxProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace veldrane {
namespace {

/// As long as a journey's first start may take on a loaded machine.
constexpr std::time_t kPatience = 120;
constexpr useconds_t kPollMicroseconds = 50'000;

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged until execve has read them. The closing null is how execve finds the end.
std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The inherited home is left out, so the variable appears once and the client can't pick up the
// caller's.
std::vector<std::string> environmentWith(const std::string& home) {
    std::vector<std::string> variables{"VELDRANE_HOME=" + home};
    for (char** variable = environ; *variable; ++variable) {
        if (!std::string_view(*variable).starts_with("VELDRANE_HOME="))
            variables.emplace_back(*variable);
    }
    return variables;
}

} // namespace

ClientProcess::~ClientProcess() {
    end(SIGKILL);
}

void ClientProcess::start(const std::vector<std::string>& arguments) {
    end(SIGKILL);
    // The client is expected in the same folder as the running test program.
    const auto program = std::filesystem::read_symlink("/proc/self/exe").replace_filename("veldrane");
    // The splash request has two seconds, which a busy machine may not keep.
    std::vector<std::string> command{program, "--headless", "-c", _sandbox.configurationPath(),
                                     "-uenable_ab_splash_testing=false"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Everything that allocates memory is done before the fork, because the child of a threaded
    // process may find the heap's lock held for good.
    std::vector<std::string> environment = environmentWith(home());
    const std::vector<char*> words = pointersTo(command);
    const std::vector<char*> variables = pointersTo(environment);

    // Truncating keeps the file to the latest run. The close-on-exec flag drops this descriptor in
    // the client, while the copies made by dup2 lack the flag and stay open.
    const int output = open(outputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t id = fork();
    if (id == 0) {
        // A test that crashes must not leave the client playing on.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        execve(words[0], words.data(), variables.data());
        // Reached only if execve fails. Unlike exit, it doesn't flush the buffers or run the exit
        // handlers copied from the test.
        _exit(EXIT_FAILURE);
    }
    close(output);
    if (id < 0)
        throw std::runtime_error("The client did not start");
    _processId = id;
}

bool ClientProcess::end(int signal) {
    if (_processId == 0)
        return false;
    kill(_processId, signal);
    int status = 0;
    // The id is cleared as the child is reaped, so a second call returns false and can't signal a
    // stranger that got the same number. A child that had already exited with success still counts
    // as success, since its status waits here.
    waitpid(std::exchange(_processId, 0), &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS;
}

bool ClientProcess::isRunning() const {
    siginfo_t ended{};
    // WNOWAIT leaves an ended child unreaped, so that end can still collect its status. With
    // WNOHANG, si_pid stays 0 while the child runs.
    return _processId != 0 && waitid(P_PID, static_cast<id_t>(_processId), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           ended.si_pid == 0;
}

bool ClientProcess::waitUntil(const std::function<bool()>& done) const {
    // The condition is tested before the process, so a run that meets it and then exits still
    // counts as a success.
    for (const std::time_t deadline = std::time(nullptr) + kPatience; !done(); usleep(kPollMicroseconds)) {
        if (!isRunning() || std::time(nullptr) > deadline)
            return false;
    }
    return true;
}

bool ClientProcess::reachGame() const {
    return waitUntil([this] { return output().find("The game has started") != std::string::npos; });
}

std::string ClientProcess::output() const {
    return platform::files::read(outputPath()).value_or("");
}

} // namespace veldrane
