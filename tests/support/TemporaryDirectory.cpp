#include "support/TemporaryDirectory.h"

#include "platform/storage/Files.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace veldrane {
namespace {

/// Memory is preferred because every write is flushed to its device.
std::string parentDirectory() {
    if (const char* named = std::getenv("TMPDIR"); named && *named)
        return named;
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

} // namespace

TemporaryDirectory::TemporaryDirectory() : _path(parentDirectory() + "/veldrane-test-XXXXXX") {
    if (!mkdtemp(_path.data()))
        throw std::runtime_error("Cannot create " + _path);
}

TemporaryDirectory::~TemporaryDirectory() {
    platform::files::remove(_path);
}

} // namespace veldrane
