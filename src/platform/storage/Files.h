#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::platform {

/// The outcome of a change to the file system. True means success.
struct FileResult {
    /// Why it failed; empty on success.
    std::string error;

    explicit operator bool() const { return error.empty(); }
};

enum class FileAccess { Default, OwnerOnly };

/// Plain operations on full paths. They need no `Runtime` and are safe on any thread.
namespace files {

/// The whole file, or nothing with the reason in `error`.
std::optional<std::string> read(const std::string& path, std::string* error = nullptr);
/// Replaces the file in one step: after a failure or a kill, the old content is still whole.
FileResult write(const std::string& path, std::string_view contents, FileAccess access = FileAccess::Default);
/// Removes a file, or a directory with all that is in it. A missing item is a failure.
FileResult remove(const std::string& path);
FileResult move(const std::string& from, const std::string& to);
/// Makes the parents too. An existing directory is a success.
FileResult createDirectory(const std::string& path, FileAccess access = FileAccess::Default);

bool isFile(const std::string& path);
bool isDirectory(const std::string& path);
std::optional<std::uint64_t> size(const std::string& path);
/// The bytes that can still be written to the volume of that path.
std::uint64_t freeSpace(const std::string& path);
/// The names in a directory, sorted.
std::vector<std::string> list(const std::string& directory);
/// The files at any depth below a directory, as sorted relative paths.
std::vector<std::string> listRecursively(const std::string& directory);

/// Whether a name from outside can only mean one item of a directory: not empty, no separator, no "..", no control
/// character.
bool isSafeName(std::string_view name);
/// The same for a relative path whose steps are separated by "/".
bool isSafeRelativePath(std::string_view path);
/// `directory/name`, or nothing when the name is not safe. Every name from outside becomes a path through this.
std::optional<std::string> pathFor(std::string_view directory, std::string_view name);

} // namespace files
} // namespace veldrane::platform
