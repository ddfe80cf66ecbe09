// TransferCrypto: what the data transfer needs of cryptography on the game's side. The password's verifier (scrypt
// with a fresh random salt, so the password itself never leaves the machine when a transfer is issued), and the
// base64 the service's JSON carries the save in.
//
// Plain functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::transfer {

// The scrypt parameters the service takes (it refuses weaker ones).
inline constexpr uint64_t kScryptN = 16384;
inline constexpr uint32_t kScryptR = 8;
inline constexpr uint32_t kScryptP = 1;
inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kHashBytes = 32;
// The shortest password a transfer takes, in characters.
inline constexpr std::size_t kMinPasswordCharacters = 8;

struct Verifier {
    std::vector<uint8_t> salt;
    std::vector<uint8_t> hash;
};

// scrypt(password's UTF-8 bytes, salt, n, r, p) of kHashBytes; nullopt when libcrypto cannot compute it.
std::optional<std::vector<uint8_t>> scrypt(const std::string& password, const std::vector<uint8_t>& salt,
                                           uint64_t n = kScryptN, uint32_t r = kScryptR, uint32_t p = kScryptP);
// A verifier with a salt from the system's secure random source.
std::optional<Verifier> makeVerifier(const std::string& password);

std::string base64Encode(const std::vector<uint8_t>& data);
// Strict standard base64 (padding required, nothing else but the alphabet); nullopt for anything else or for more
// than `maxBytes` decoded.
std::optional<std::vector<uint8_t>> base64Decode(const std::string& text, std::size_t maxBytes);

// Characters of a password (UTF-8 code points); a password that is not valid UTF-8 counts 0.
std::size_t passwordLength(const std::string& password);

// The alphabet of transfer IDs: no 0/O, 1/l/I.
inline constexpr const char* kIdAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr std::size_t kIdLength = 12;
// An ID as a player types it (any case, spaces and hyphens anywhere) in the form the service issued it; nullopt
// when it cannot be one.
std::optional<std::string> normaliseId(const std::string& typed);

}  // namespace host::transfer
