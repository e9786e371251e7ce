#include "base/StackTrace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldrane {

namespace {

/// The functions of the program itself, from its own symbol table: the dynamic one names only what it exports.
class ProgramFunctions {
public:
    static const ProgramFunctions& Get() {
        static const ProgramFunctions functions;
        return functions;
    }

    const char* nameAt(std::uintptr_t address) const {
        const std::uintptr_t offset = address - _bias;
        auto after = std::upper_bound(_functions.begin(), _functions.end(), offset,
                                      [](std::uintptr_t at, const Function& function) { return at < function.start; });
        if (after == _functions.begin())
            return nullptr;
        const Function& function = *--after;
        return offset < function.start + std::max<std::uintptr_t>(function.size, 1) ? function.name : nullptr;
    }

private:
    struct Function {
        std::uintptr_t start;
        std::uintptr_t size;
        const char* name;
    };

    ProgramFunctions() {
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* bias) {
                *static_cast<std::uintptr_t*>(bias) = info->dlpi_addr;
                return 1; // The first entry is the program.
            },
            &_bias);
        const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        struct stat status{};
        if (file < 0 || fstat(file, &status) != 0 || status.st_size < static_cast<off_t>(sizeof(Elf64_Ehdr))) {
            if (file >= 0)
                close(file);
            return;
        }
        // The mapping stays for the process, since the names point into it; only the pages read are loaded.
        void* mapped = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, file, 0);
        close(file);
        if (mapped == MAP_FAILED)
            return;
        collect(static_cast<const char*>(mapped), static_cast<std::size_t>(status.st_size));
    }

    void collect(const char* image, std::size_t size) {
        const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image);
        if (std::string_view(reinterpret_cast<const char*>(header->e_ident), SELFMAG) != ELFMAG ||
            header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_shoff + header->e_shnum * sizeof(Elf64_Shdr) > size)
            return;
        const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image + header->e_shoff);
        for (int index = 0; index < header->e_shnum; ++index) {
            const Elf64_Shdr& table = sections[index];
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum)
                continue;
            const Elf64_Shdr& names = sections[table.sh_link];
            if (table.sh_offset + table.sh_size > size || names.sh_offset + names.sh_size > size)
                return;
            const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image + table.sh_offset);
            for (std::size_t i = 0; i < table.sh_size / sizeof(Elf64_Sym); ++i) {
                const Elf64_Sym& symbol = symbols[i];
                if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_value != 0 && symbol.st_name < names.sh_size)
                    _functions.push_back({symbol.st_value, symbol.st_size, image + names.sh_offset + symbol.st_name});
            }
        }
        std::sort(_functions.begin(), _functions.end(),
                  [](const Function& a, const Function& b) { return a.start < b.start; });
    }

    std::uintptr_t _bias = 0;
    std::vector<Function> _functions;
};

std::string readable(const char* symbol) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(symbol);
}

std::optional<std::string> functionAt(void* address) {
    // A return address lies after its call, which may be the last instruction of the function.
    if (const char* name = ProgramFunctions::Get().nameAt(reinterpret_cast<std::uintptr_t>(address) - 1))
        return readable(name);
    // In a library, the nearest name that it exports.
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_sname)
        return readable(info.dli_sname);
    return std::nullopt;
}

} // namespace

std::string stackTrace() {
    constexpr int kMaxFrames = 32;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    const std::unique_ptr<char*[], decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::string trace;
    for (int i = 1; symbols && i < count; ++i)
        trace.append(trace.empty() ? "" : "\n").append(symbols[i]);
    return trace;
}

namespace {

/// The whole backtrace as taken here, with this function's own frame and any that wrap backtrace() in front.
[[gnu::noinline]] std::vector<void*> wholeBacktrace() {
    std::vector<void*> frames(64);
    int count = 0;
    while ((count = backtrace(frames.data(), static_cast<int>(frames.size()))) == static_cast<int>(frames.size()))
        frames.resize(frames.size() * 2);
    frames.resize(static_cast<std::size_t>(std::max(count, 0)));
    return frames;
}

} // namespace

[[gnu::noinline]] std::vector<void*> stackAddressesFrom(const void* returnAddress) {
    std::vector<void*> frames = wholeBacktrace();
    const std::size_t first = firstCallerFrame(frames, returnAddress);
    frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(std::min(first, frames.size())));
    return frames;
}

std::size_t firstCallerFrame(const std::vector<void*>& frames, const void* returnAddress) {
    const auto found = std::find(frames.begin(), frames.end(), returnAddress);
    return found != frames.end() ? static_cast<std::size_t>(found - frames.begin()) : 0;
}

std::vector<std::optional<std::string>> functionsAt(const std::vector<void*>& returnAddresses) {
    std::vector<std::optional<std::string>> functions;
    functions.reserve(returnAddresses.size());
    for (void* address : returnAddresses)
        functions.push_back(functionAt(address));
    return functions;
}

[[gnu::noinline]] std::vector<std::optional<std::string>> stackFunctions() {
    return functionsAt(stackAddressesFrom(__builtin_return_address(0)));
}

} // namespace veldrane
