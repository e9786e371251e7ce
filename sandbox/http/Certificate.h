#pragma once

#include <string>

namespace veldrane::sandbox {

/// The PEM files of a self-signed certificate for the loopback address.
struct Certificate {
    std::string certificatePath;
    std::string keyPath;

    /// Makes the files in the folder unless they are there. The key is readable by its owner only.
    static Certificate Ensure(const std::string& folder);
};

} // namespace veldrane::sandbox
