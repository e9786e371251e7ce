/*
 * Supplies launch facts from the command line and a mark file on disk. The link search runs as a
 * member initialiser, so the arguments in `Process` must be in place before the singleton is first
 * used.
 */
#include "platform/app/ApplicationInfo.h"

#include "platform/app/Process.h"
#include "platform/storage/Files.h"

namespace veldrane::platform {
namespace {

bool isLink(std::string_view argument) {
    const auto schemeEnd = argument.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+.-");
    return !argument.starts_with('-') && schemeEnd != 0 && schemeEnd != std::string_view::npos &&
           argument.substr(schemeEnd).starts_with("://");
}

} // namespace

bool ApplicationInfo::isStoreBuild() {
    return VELDRANE_STORE_BUILD;
}

std::string ApplicationInfo::findLaunchLink() {
    for (const std::string& argument : Process::Current().arguments)
        if (isLink(argument))
            return argument;
    return {};
}

bool ApplicationInfo::isFirstOpen() {
    if (!_firstOpen) {
        const std::string& directory = Process::Current().directories.data;
        const std::string mark = directory + "/opened";
        // Cached before the mark is written, because a second look at the disk would find the mark
        // and answer no.
        _firstOpen = !files::isFile(mark);
        if (*_firstOpen && files::createDirectory(directory))
            files::write(mark, "");
    }
    return *_firstOpen;
}

} // namespace veldrane::platform
