// Throwaway minisign keys and signatures made inside the tests (libsodium), in minisign's formats.
#pragma once
#include <sodium.h>

#include <array>
#include <string>
#include <vector>

namespace qm::test {

// Each instance holds a new key pair and a random 8-byte key id. TestKey is copyable, so a test
// can copy a key and change only its id.
struct TestKey {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};

  TestKey() {
    // libsodium must be initialized before the calls below; a negative result means it could not
    // be.
    if (sodium_init() < 0) throw std::runtime_error("sodium_init");
    crypto_sign_keypair(pk.data(), sk.data());
    randombytes_buf(id.data(), id.size());
  }

  static std::string b64(const unsigned char* p, size_t n) {
    // The encoded length from libsodium includes room for a terminating NUL, which the resize
    // below trims.
    std::string out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), p, n, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
  }

  // The public key file's text.
  std::string public_key_file() const {
    // The key blob is "Ed" followed by the key id and the raw Ed25519 public key.
    std::vector<unsigned char> raw = {'E', 'd'};
    raw.insert(raw.end(), id.begin(), id.end());
    raw.insert(raw.end(), pk.begin(), pk.end());
    return "untrusted comment: minisign public key\n" + b64(raw.data(), raw.size()) + "\n";
  }
  // The Base64 of that file: the updater's setting form.
  std::string public_key_setting() const {
    const std::string f = public_key_file();
    return b64(reinterpret_cast<const unsigned char*>(f.data()), f.size());
  }

  // A ".minisig" text for the message.
  std::string sign(const std::string& message, bool prehashed = true, const std::string& trusted = "timestamp:1\tfile:pkg") const {
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    // The prehashed form signs the 64-byte BLAKE2b digest of the message; the other branch signs
    // the message itself.
    if (prehashed) {
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(message.data()), message.size(), nullptr, 0);
      crypto_sign_detached(sig.data(), nullptr, digest, sizeof digest, sk.data());
    } else {
      crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk.data());
    }
    // The signature line holds 'E', then 'D' for prehashed or 'd' for the other form, then the key
    // id and the 64-byte signature.
    std::vector<unsigned char> line = {'E', static_cast<unsigned char>(prehashed ? 'D' : 'd')};
    line.insert(line.end(), id.begin(), id.end());
    line.insert(line.end(), sig.begin(), sig.end());
    // The global signature covers the signature bytes followed by the trusted comment, so editing
    // either one breaks it.
    std::vector<unsigned char> global(sig.begin(), sig.end());
    global.insert(global.end(), trusted.begin(), trusted.end());
    std::array<unsigned char, crypto_sign_BYTES> gsig{};
    crypto_sign_detached(gsig.data(), nullptr, global.data(), global.size(), sk.data());
    return "untrusted comment: signature from test key\n" + b64(line.data(), line.size()) + "\ntrusted comment: " + trusted +
           "\n" + b64(gsig.data(), gsig.size()) + "\n";
  }
  std::string sign_setting(const std::string& message) const {
    // Wraps the default prehashed .minisig text in Base64, the same way public_key_setting wraps
    // the key file.
    const std::string s = sign(message);
    return b64(reinterpret_cast<const unsigned char*>(s.data()), s.size());
  }
};

}  // namespace qm::test
