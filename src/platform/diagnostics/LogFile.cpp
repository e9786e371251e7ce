#include "platform/diagnostics/LogFile.h"

#include "base/Log.h"
#include "platform/storage/Files.h"

#include <cstdio>
#include <ctime>
#include <fmt/core.h>
#include <sys/time.h>

namespace veldrane::platform::LogFile {
namespace {

/// A run of a day's play fits many times over; past this the file starts again, and the previous one is kept.
constexpr std::uint64_t kLimit = 8u << 20;

struct Output {
    std::FILE* file = nullptr;
    Connection sink;
};

Output& output() {
    // The log's own outputs are made first, so that they outlive the connection to them at the process's end.
    (void)log::getLevel();
    static Output instance;
    return instance;
}

std::string timeOfDay() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm fields{};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &fields);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", fields.tm_year + 1900, fields.tm_mon + 1,
                       fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec, now.tv_usec / 1000);
}

void write(const log::Line& line) {
    std::FILE* file = output().file;
    if (!file || line.level < log::Level::Info)
        return;
    std::string text = timeOfDay() + " " + std::string(log::levelName(line.level)) + " ";
    if (!line.tags.empty()) {
        text += "[";
        for (std::size_t index = 0; index < line.tags.size(); ++index)
            text += (index ? ", " : "") + line.tags[index];
        text += "] ";
    }
    text += line.text;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), file);
    // A run that ends in a crash or a kill keeps every line written before it.
    std::fflush(file);
}

} // namespace

bool Open(const std::string& dataDirectory) {
    Close();
    if (!files::createDirectory(dataDirectory, FileAccess::OwnerOnly)) {
        std::fprintf(stderr, "Cannot make %s for the log\n", dataDirectory.c_str());
        return false;
    }
    const std::string path = dataDirectory + "/" + kName;
    if (const std::optional<std::uint64_t> size = files::size(path); size && *size > kLimit)
        files::move(path, path + ".old");
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (!file) {
        std::fprintf(stderr, "Cannot write the log to %s\n", path.c_str());
        return false;
    }
    output().file = file;
    output().sink = log::addSink(write);
    return true;
}

void Close() {
    Output& out = output();
    out.sink.disconnect();
    if (out.file)
        std::fclose(std::exchange(out.file, nullptr));
}

} // namespace veldrane::platform::LogFile
