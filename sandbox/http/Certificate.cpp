/*
 * Keeps a private key and a self-signed certificate as two PEM files, reusing a pair from an
 * earlier run while it still serves. Ensure reads existing files back through faultOf and
 * overwrites both when it names a fault. Failed reads become null pointers and then a reason in
 * words, while failures in making or writing the pair are thrown.
 */
#include "sandbox/http/Certificate.h"

#include "base/Log.h"
#include "platform/storage/Files.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace veldrane::sandbox {
namespace {

namespace files = platform::files;

constexpr long kSecondsPerDay = 24 * 60 * 60;
constexpr long kValidDays = 3650;

// The deleter is a plain function pointer, so the matching free function goes in with the pointer.
// It isn't called on null, so a failed result can be wrapped first and tested afterwards.
template <class T> using Owned = std::unique_ptr<T, void (*)(T*)>;

void check(bool succeeded) {
    if (!succeeded)
        throw std::runtime_error("Could not make the certificate");
}

void addExtension(X509& certificate, int id, const char* value) {
    const Owned<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, nullptr, id, value), X509_EXTENSION_free);
    check(extension && X509_add_ext(&certificate, extension.get(), -1));
}

Owned<X509> selfSigned(EVP_PKEY& key) {
    Owned<X509> certificate(X509_new(), X509_free);
    X509* made = certificate.get();
    X509_set_version(made, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(made), 1);
    // Starting a day back lets a client whose clock runs somewhat behind accept the certificate.
    // The end counts from now, so the whole span is 3651 days.
    X509_gmtime_adj(X509_getm_notBefore(made), -kSecondsPerDay);
    X509_gmtime_adj(X509_getm_notAfter(made), kValidDays * kSecondsPerDay);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(made), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Veldrane sandbox"), -1, -1, 0);
    // The name is copied, so the subject must be complete by here for issuer and subject to match.
    X509_set_issuer_name(made, X509_get_subject_name(made));
    X509_set_pubkey(made, &key);
    addExtension(*made, NID_subject_alt_name, "IP:127.0.0.1");
    // Trusting this certificate must not mean trusting others that its key might sign.
    addExtension(*made, NID_basic_constraints, "critical,CA:FALSE");
    // Signing comes last because the signature covers the fields set above. It returns the
    // signature's length, or 0 on failure.
    check(X509_sign(made, &key, EVP_sha256()) > 0);
    return certificate;
}

template <class Writer> void writePem(const std::string& path, platform::FileAccess access, Writer writer) {
    const Owned<BIO> memory(BIO_new(BIO_s_mem()), BIO_free_all);
    check(writer(memory.get()) == 1);
    char* bytes = nullptr;
    const auto size = static_cast<std::size_t>(BIO_get_mem_data(memory.get(), &bytes));
    if (const auto written = files::write(path, {bytes, size}, access); !written)
        throw std::runtime_error(written.error);
}

template <class T>
Owned<T> readPem(const std::string& path, T* (*reader)(BIO*, T**, pem_password_cb*, void*), void (*release)(T*)) {
    // An unreadable file ends like one without a PEM block, as null. The BIO reads from this text
    // without copying it, so the text must outlive it.
    const std::string text = files::read(path).value_or("");
    const Owned<BIO> memory(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_free_all);
    return {memory ? reader(memory.get(), nullptr, nullptr, nullptr) : nullptr, release};
}

/// Why the pair cannot serve, or empty when it can.
std::string faultOf(const Certificate& paths) {
    const Owned<X509> certificate = readPem(paths.certificatePath, PEM_read_bio_X509, X509_free);
    if (!certificate)
        return paths.certificatePath + " holds no certificate";
    const Owned<EVP_PKEY> key = readPem(paths.keyPath, PEM_read_bio_PrivateKey, EVP_PKEY_free);
    if (!key)
        return paths.keyPath + " holds no private key";
    if (X509_check_private_key(certificate.get(), key.get()) != 1)
        return paths.keyPath + " is not the key of " + paths.certificatePath;
    // The comparison gives 0 for a time it can't interpret, which counts as expired here.
    if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) <= 0)
        return paths.certificatePath + " has expired";
    return {};
}

} // namespace

Certificate Certificate::Ensure(const std::string& folder) {
    Certificate paths{folder + "/certificate.pem", folder + "/key.pem"};
    if (files::isFile(paths.certificatePath) || files::isFile(paths.keyPath)) {
        const std::string fault = faultOf(paths);
        // Failed reads leave entries in OpenSSL's error queue, which later calls on this thread
        // could mistake for their own.
        ERR_clear_error();
        if (fault.empty())
            return paths;
        log::warning("The sandbox's certificate cannot serve (%s), so it and its key are made anew", fault);
    }

    const Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    check(key != nullptr);
    // If writing the certificate fails after this, the next call finds a pair that doesn't match
    // and makes both again.
    writePem(paths.keyPath, platform::FileAccess::OwnerOnly,
             [&](BIO* to) { return PEM_write_bio_PrivateKey(to, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    writePem(paths.certificatePath, platform::FileAccess::Default,
             [&](BIO* to) { return PEM_write_bio_X509(to, selfSigned(*key).get()); });
    return paths;
}

} // namespace veldrane::sandbox
