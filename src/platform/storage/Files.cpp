/*
 * Wraps POSIX calls and std::filesystem so that a failed file operation comes back as a value.
 * Reading and writing work on raw descriptors, and a write goes to a temporary file that is then
 * renamed over the target. Most of the rest asks std::filesystem through its error_code forms. The
 * name checks at the end look only at the text and never touch the disk.
 */
#include "platform/storage/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>

namespace veldrane::platform::files {
namespace {

namespace fs = std::filesystem;

// Owns a descriptor and closes it at the end of the scope. It cannot be copied, since two owners
// would close the same number twice, and by then it might belong to another file.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : _descriptor(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (isOpen())
            ::close(_descriptor);
    }

    bool isOpen() const { return _descriptor >= 0; }
    int get() const { return _descriptor; }

private:
    int _descriptor;
};

FileResult resultOf(const std::error_code& error) {
    return {error ? error.message() : ""};
}

// Reads errno, so it must come before any other call that may change it.
FileResult lastError() {
    return resultOf({errno, std::generic_category()});
}

bool readAll(int descriptor, std::string& contents) {
    std::array<char, 16384> buffer;
    // A count of 0 is the end of the file and ends the loop. A read that a signal interrupted is
    // tried again.
    while (const ssize_t count = ::read(descriptor, buffer.data(), buffer.size()))
        if (count > 0)
            contents.append(buffer.data(), static_cast<std::size_t>(count));
        else if (errno != EINTR)
            return false;
    return true;
}

bool writeAll(int descriptor, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t count = ::write(descriptor, contents.data(), contents.size());
        // The system may take less than it was given: if it takes 4096 of 10000 bytes, the next
        // turn offers the other 5904.
        if (count >= 0)
            contents.remove_prefix(static_cast<std::size_t>(count));
        else if (errno != EINTR)
            return false;
    }
    return true;
}

std::string temporaryPathFor(const std::string& path) {
    static std::atomic<unsigned> counter;
    // The process id keeps processes apart and the counter keeps calls within one apart, as in
    // "save.json.812-0.tmp". The file lies beside its target because rename cannot cross volumes.
    return path + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

} // namespace

std::optional<std::string> read(const std::string& path, std::string* error) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string contents;
    if (file.isOpen() && readAll(file.get(), contents))
        return contents;
    if (error)
        *error = lastError().error;
    return std::nullopt;
}

FileResult write(const std::string& path, std::string_view contents, FileAccess access) {
    const std::string temporary = temporaryPathFor(path);
    ::unlink(temporary.c_str());
    // The mode applies from the moment of creation, so an OwnerOnly file is at no time open to
    // others. The umask still narrows 0666.
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    const Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    // The order matters: the data is flushed before the rename, or a crash could leave the final
    // name on a file whose content never reached the disk.
    if (file.isOpen() && writeAll(file.get(), contents) && ::fdatasync(file.get()) == 0 &&
        ::rename(temporary.c_str(), path.c_str()) == 0) {
        return {};
    }
    // Taken before the unlink, which may overwrite errno.
    FileResult failure = lastError();
    ::unlink(temporary.c_str());
    return failure;
}

FileResult remove(const std::string& path) {
    std::error_code error;
    // A missing path makes remove_all return 0 without an error, so that case is turned into one
    // here.
    if (fs::remove_all(path, error) == 0 && !error)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    return resultOf(error);
}

FileResult move(const std::string& from, const std::string& to) {
    // Replaces an existing file at the target. A move to another volume fails, as rename does not
    // copy.
    return ::rename(from.c_str(), to.c_str()) == 0 ? FileResult{} : lastError();
}

FileResult createDirectory(const std::string& path, FileAccess access) {
    std::error_code error;
    fs::create_directories(path, error);
    // Also applies to a directory that was there already. Parents made on the way keep their
    // default permissions.
    if (!error && access == FileAccess::OwnerOnly)
        fs::permissions(path, fs::perms::owner_all, error);
    return resultOf(error);
}

bool isFile(const std::string& path) {
    struct stat status{};
    // Follows symbolic links, so a link to a regular file counts as one.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::uint64_t> size(const std::string& path) {
    std::error_code error;
    const std::uint64_t bytes = fs::file_size(path, error);
    return error ? std::nullopt : std::optional(bytes);
}

std::uint64_t freeSpace(const std::string& path) {
    std::error_code error;
    const fs::space_info space = fs::space(path, error);
    return error ? 0 : space.available;
}

std::vector<std::string> list(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    // A directory that cannot be opened gives an empty list, and an error on the way ends the list
    // early.
    for (fs::directory_iterator item(directory, error), end; !error && item != end; item.increment(error))
        names.push_back(item->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> listRecursively(const std::string& directory) {
    // Exactly the length of this prefix is cut from each path: with "/a/b/", "/a/b/c/d.png"
    // becomes "c/d.png".
    const std::string root = directory.ends_with('/') ? directory : directory + "/";
    std::vector<std::string> paths;
    std::error_code error;
    fs::recursive_directory_iterator item(root, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && item != end; item.increment(error))
        if (std::error_code ignored; item->is_regular_file(ignored))
            paths.push_back(item->path().native().substr(root.size()));
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool isSafeName(std::string_view name) {
    // Takes the byte as unsigned, since a signed char would make the bytes of non-ASCII UTF-8 text
    // negative and so forbid them. The search for ".." below covers the whole name, so "a..b" is
    // refused too.
    const auto isForbidden = [](unsigned char c) { return c < ' ' || c == '/' || c == '\\'; };
    return !name.empty() && name != "." && name.find("..") == std::string_view::npos &&
           std::none_of(name.begin(), name.end(), isForbidden);
}

bool isSafeRelativePath(std::string_view path) {
    // Each step must be a name by itself, so "/a", "a//b" and "a/" all fail on an empty step,
    // while "a/b.png" passes.
    for (auto slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
        if (!isSafeName(path.substr(0, slash)))
            return false;
        path.remove_prefix(slash + 1);
    }
    return isSafeName(path);
}

std::optional<std::string> pathFor(std::string_view directory, std::string_view name) {
    // Only the name is checked; the directory is taken as it is.
    if (!isSafeName(name))
        return std::nullopt;
    return std::string(directory).append("/").append(name);
}

} // namespace veldrane::platform::files
