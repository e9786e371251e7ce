#pragma once

#include "platform/storage/Files.h"

#include <span>
#include <string>
#include <string_view>

namespace veldrane::fuzzing {

/// Fills an empty corpus directory, the first one named on the command line, with well-formed inputs, so that fuzzing
/// starts from what the other side really says. A directory that holds anything already is left as it is.
inline void seedCorpus(int argc, char** argv, std::span<const std::string_view> seeds) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument.starts_with('-'))
            continue;
        if (!platform::files::isDirectory(argv[index]) || !platform::files::list(argv[index]).empty())
            return;
        int number = 0;
        for (const std::string_view text : seeds)
            platform::files::write(std::string(argument) + "/seed-" + std::to_string(++number), text);
        return;
    }
}

} // namespace veldrane::fuzzing
