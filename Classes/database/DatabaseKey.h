// The database key as SQLCipher wants it on every connection, derived once per process.
//
// SQLCipher turns a passphrase into the page key with PBKDF2-HMAC-SHA1 (64000 iterations, 32 bytes) salted with
// the file's first 16 bytes, on every connection: about 0.1 s each. We run the same derivation once per salt with
// OpenSSL and hand each connection the raw key with its salt ("x'<key hex><salt hex>'"), so opening costs a file
// open. The file stays what the stock `sqlcipher` shell makes of the plain passphrase, in both directions.
//
// Owns a small cache from salt to derived key (process lifetime). Engine thread only. Never logs or returns the
// passphrase; the raw key leaves only towards sqlite3_key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DatabaseKey {
public:
    static constexpr int kIterations = 64000;
    static constexpr std::size_t kSaltSize = 16;
    static constexpr std::size_t kKeySize = 32;

    // The raw key text for the file at `path`: its salt when the file has one, else a fresh random salt that the
    // first write puts at the head of the new file. Empty when the derivation fails.
    static std::string rawKeyForFile(const std::string& path);

    // One PBKDF2-HMAC-SHA1 derivation of the build's passphrase (benchmarks measure this).
    static std::vector<uint8_t> derive(const std::vector<uint8_t>& salt);

    // Forgets the derived keys.
    static void clearCache();
};
