#include "TransferCrypto.h"

#include "engine/Utf8.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cctype>

namespace host::transfer {

std::optional<std::vector<uint8_t>> scrypt(const std::string& password, const std::vector<uint8_t>& salt, uint64_t n,
                                           uint32_t r, uint32_t p) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "SCRYPT", nullptr);
    if (!kdf) return std::nullopt;
    EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!context) return std::nullopt;
    std::string secret = password;
    std::vector<uint8_t> saltCopy = salt;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, secret.data(), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltCopy.data(), saltCopy.size()),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_N, &n),
        OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_R, &r),
        OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_P, &p),
        OSSL_PARAM_construct_end(),
    };
    std::vector<uint8_t> hash(kHashBytes);
    const bool ok = EVP_KDF_derive(context, hash.data(), hash.size(), params) == 1;
    EVP_KDF_CTX_free(context);
    // The password's copy goes as soon as it has been used.
    OPENSSL_cleanse(secret.data(), secret.size());
    if (!ok) return std::nullopt;
    return hash;
}

std::optional<Verifier> makeVerifier(const std::string& password) {
    Verifier verifier;
    verifier.salt.resize(kSaltBytes);
    if (RAND_bytes(verifier.salt.data(), static_cast<int>(verifier.salt.size())) != 1) return std::nullopt;
    auto hash = scrypt(password, verifier.salt);
    if (!hash) return std::nullopt;
    verifier.hash = std::move(*hash);
    return verifier;
}

namespace {
constexpr const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64Encode(const std::vector<uint8_t>& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const uint32_t b0 = data[i];
        const uint32_t b1 = i + 1 < data.size() ? data[i + 1] : 0;
        const uint32_t b2 = i + 2 < data.size() ? data[i + 2] : 0;
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out.push_back(i + 1 < data.size() ? kBase64[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < data.size() ? kBase64[v & 63] : '=');
    }
    return out;
}

std::optional<std::vector<uint8_t>> base64Decode(const std::string& text, std::size_t maxBytes) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.size() / 4 * 3 > maxBytes + 2) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            if (c == '=' && last && k >= 2) {
                ++padding;
                v[k] = 0;
                continue;
            }
            if (padding > 0) return std::nullopt;  // nothing after padding
            v[k] = base64Value(c);
            if (v[k] < 0) return std::nullopt;
        }
        const uint32_t bits = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                              (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
        out.push_back(static_cast<uint8_t>(bits >> 16));
        if (padding < 2) out.push_back(static_cast<uint8_t>((bits >> 8) & 0xff));
        if (padding < 1) out.push_back(static_cast<uint8_t>(bits & 0xff));
    }
    if (out.size() > maxBytes) return std::nullopt;
    return out;
}

std::size_t passwordLength(const std::string& password) {
    if (!engine::utf8::isValid(password)) return 0;
    return engine::utf8::decode(password).size();
}

std::optional<std::string> normaliseId(const std::string& typed) {
    const std::string alphabet = kIdAlphabet;
    std::string id;
    for (unsigned char c : typed) {
        if (c == ' ' || c == '-') continue;
        const char upper = static_cast<char>(std::toupper(c));
        if (alphabet.find(upper) == std::string::npos) return std::nullopt;
        id.push_back(upper);
    }
    if (id.size() != kIdLength) return std::nullopt;
    return id;
}

}  // namespace host::transfer
