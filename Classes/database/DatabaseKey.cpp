/*
 * Builds the key string that opens a database file. The salt comes from the file's first bytes, or
 * from random bytes for a new file, and PBKDF2 turns the passphrase and the salt into the key.
 * Results are cached by salt, since the derivation is slow by design. A failure gives an empty
 * string, which callers must treat as an error.
 */
#include "database/DatabaseKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "SproutSettings.h"
#include "engine/Log.h"

namespace {

std::map<std::string, std::string>& keyCache() {
    static std::map<std::string, std::string> cache;
    return cache;
}

std::string toHex(const uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

// The salt at the head of an existing database file; empty for a missing or still empty file.
std::vector<uint8_t> readSalt(const std::string& path) {
    std::vector<uint8_t> salt;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return salt;
    salt.resize(DatabaseKey::kSaltSize);
    std::size_t got = std::fread(salt.data(), 1, salt.size(), file);
    std::fclose(file);
    // A zero-byte file is handled like a missing one: it has no salt yet, so rawKeyForFile makes
    // one.
    if (got != salt.size()) salt.clear();
    return salt;
}

}  // namespace

std::vector<uint8_t> DatabaseKey::derive(const std::vector<uint8_t>& salt) {
    static const char passphrase[] = SPROUT_DB_KEY;
    std::vector<uint8_t> key(kKeySize);
    // The size minus one leaves out the terminating zero, which is not part of the passphrase.
    if (PKCS5_PBKDF2_HMAC(passphrase, static_cast<int>(sizeof(passphrase) - 1), salt.data(),
                          static_cast<int>(salt.size()), kIterations, EVP_sha1(), static_cast<int>(key.size()),
                          key.data()) != 1) {
        key.clear();
    }
    return key;
}

std::string DatabaseKey::rawKeyForFile(const std::string& path) {
    std::vector<uint8_t> salt = readSalt(path);
    if (salt.empty()) {
        // A new file: its salt must be unpredictable, so it comes from the system's cryptographic source rather
        // than the game's seedable generator. The key is cached under it and found again once the file has it.
        salt.resize(kSaltSize);
        if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
            engine::Log::error("database: no random salt for a new database file");
            return {};
        }
        std::vector<uint8_t> key = derive(salt);
        if (key.empty()) return {};
        // SQLCipher reads the x'...' form as raw key material: the key's hex digits followed by
        // the salt's, so the new file is written with this salt.
        std::string raw = "x'" + toHex(key.data(), key.size()) + toHex(salt.data(), salt.size()) + "'";
        keyCache()[std::string(salt.begin(), salt.end())] = raw;
        OPENSSL_cleanse(key.data(), key.size());
        return raw;
    }
    const std::string saltKey(salt.begin(), salt.end());
    // The lookup goes by salt, not by path, so a moved or copied file finds its entry too.
    auto found = keyCache().find(saltKey);
    if (found != keyCache().end()) return found->second;
    std::vector<uint8_t> key = derive(salt);
    if (key.empty()) {
        engine::Log::error("database: key derivation failed");
        return {};
    }
    std::string raw = "x'" + toHex(key.data(), key.size()) + toHex(salt.data(), salt.size()) + "'";
    OPENSSL_cleanse(key.data(), key.size());
    keyCache().emplace(saltKey, raw);
    return raw;
}

void DatabaseKey::clearCache() {
    // The strings are wiped before clear, which frees their memory without erasing the bytes.
    for (auto& entry : keyCache()) OPENSSL_cleanse(entry.second.data(), entry.second.size());
    keyCache().clear();
}
