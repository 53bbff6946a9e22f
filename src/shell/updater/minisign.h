// Verification of minisign signatures (Ed25519, plain "Ed" or BLAKE2b-prehashed "ED"), including
// the signature over the trusted comment. There is no way around a failed check.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace qm::shell::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> sig{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_sig{};
};

// Accepts the key file's text, the Base64 of that whole text (the build setting's form), or the
// key line alone.
Result<PublicKey, std::string> parse_public_key(std::string_view text);
// Accepts the ".minisig" file's text or the Base64 of that whole text.
Result<Signature, std::string> parse_signature(std::string_view text);

Result<Unit, std::string> verify(const PublicKey& key, const Signature& sig, std::string_view message);
// Streams the file for prehashed signatures (reads it whole for the plain ones).
Result<Unit, std::string> verify_file(const PublicKey& key, const Signature& sig, const std::filesystem::path& file);

std::string key_id_hex(const std::array<std::uint8_t, 8>& id);  // as minisign prints it

}  // namespace qm::shell::minisign
