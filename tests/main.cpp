#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

/// Prints the tests whose source file lies below tests/<folder>, for tools/run-tests to share out.
void listTests(std::string_view folder) {
    const std::string prefix = "tests/" + std::string(folder);
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (std::string_view(test.file()).find(prefix) != std::string_view::npos)
                std::printf("%s.%s\n", suite.name(), test.name());
        }
    }
}

struct EndingSignal {
    int number;
    std::string_view name;
};

constexpr std::array<EndingSignal, 4> kEndingSignals = {
    {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}}};

/// Text put together without allocating, for a signal handler.
template <std::size_t Size> struct FixedText {
    std::array<char, Size> characters{};
    std::size_t length = 0;

    void append(std::string_view text) {
        for (const char c : text)
            if (length + 1 < Size)
                characters[length++] = c;
    }

    void appendNumber(long number) {
        std::array<char, 24> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0 && count < digits.size());
        while (count > 0)
            append({&digits[--count], 1});
    }

    const char* c_str() {
        characters[length] = 0;
        return characters.data();
    }
};

/// A test process that a signal ends from outside would leave only its last test's start line. This says which
/// signal came and which process sent it, with that process's command line if it still runs, and then lets the
/// signal end the process as it would have. It calls only what is safe in a signal handler.
void sayWhoEndedUs(int signal, siginfo_t* info, void*) {
    FixedText<1024> line;
    std::string_view name = "a signal";
    for (const EndingSignal& ending : kEndingSignals)
        if (ending.number == signal)
            name = ending.name;
    line.append("\nThe test process was sent ");
    line.append(name);
    if (info && info->si_pid > 0) {
        line.append(" by process ");
        line.appendNumber(info->si_pid);
        if (info->si_pid == getpid())
            line.append(", itself");
        else if (info->si_pid == getppid())
            line.append(", the one that started it");
        line.append(", of user ");
        line.appendNumber(info->si_uid);
        FixedText<64> path;
        path.append("/proc/");
        path.appendNumber(info->si_pid);
        path.append("/cmdline");
        if (const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC); file >= 0) {
            std::array<char, 512> command{};
            const ssize_t count = read(file, command.data(), command.size());
            close(file);
            if (count > 0)
                line.append(": ");
            for (ssize_t index = 0; index < count; ++index)
                line.append(command[index] ? std::string_view(&command[index], 1) : " ");
        }
    }
    line.append("\n");
    (void)!write(STDERR_FILENO, line.characters.data(), line.length);
    // The handler was reset as it was entered, so this signal, held until it returns, ends the process.
    std::raise(signal);
}

void nameWhoEndsUs() {
    struct sigaction action{};
    action.sa_sigaction = sayWhoEndedUs;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    for (const EndingSignal& ending : kEndingSignals)
        sigaction(ending.number, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "--list-folder") {
        listTests(argv[2]);
        return 0;
    }
    nameWhoEndsUs();
    return RUN_ALL_TESTS();
}
