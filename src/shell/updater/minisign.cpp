/*
 * Reads minisign public key and signature files and checks signatures with libsodium's Ed25519.
 * Both parsers accept either the file text or its Base64 form, and split the decoded lines into
 * key id, key or signature, trusted comment and global signature. Verification first checks the
 * envelope (a matching key id, then the global signature over the signature bytes followed by the
 * trusted comment) and then the message, either directly or, for prehashed signatures, through its
 * 64-byte BLAKE2b digest. verify_file hashes prehashed files in 64 KiB pieces.
 */
#include "shell/updater/minisign.h"

#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

namespace qm::shell::minisign {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  // Runs sodium_init once; the result is cached, so a failed start is reported again on every
  // later call instead of being retried.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view b64) {
  // Decoded bytes are never more than the input characters, so b64.size() is enough room; the
  // ignore set skips spaces, tabs and line ends between characters.
  std::vector<std::uint8_t> out(b64.size());
  size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), b64.data(), b64.size(), " \t\r\n", &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    // A trailing carriage return is removed, so files with CRLF line ends parse the same way.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A final line without a newline is still kept; a trailing newline adds no empty line, because
    // the loop ends when the text is empty.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// The file text itself, or the text that its Base64 form decodes to.
std::string file_text(std::string_view text) {
  // Text already holding the untrusted-comment marker is used as it is. Otherwise the Base64
  // decoding is used only if it contains the marker; any other text is returned unchanged, so the
  // parser reports its own error.
  if (text.find(kUntrusted) != std::string_view::npos) return std::string(text);
  if (auto decoded = base64_decode(text)) {
    std::string s(decoded->begin(), decoded->end());
    if (s.find(kUntrusted) != std::string::npos) return s;
  }
  return std::string(text);
}

}  // namespace

// The eight key-id bytes are printed from the last to the first: bytes 01 02 03 04 05 06 07 08
// print as "0807060504030201".
std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
  std::string out;
  char buf[3];
  for (int i = 7; i >= 0; --i) {
    std::snprintf(buf, sizeof buf, "%02X", id[static_cast<size_t>(i)]);
    out += buf;
  }
  return out;
}

Result<PublicKey, std::string> parse_public_key(std::string_view text) {
  if (!sodium_ready()) return fail(std::string("libsodium could not be initialised"));
  const std::string full = file_text(text);
  std::string_view key_line;
  for (auto line : lines_of(full)) {
    // Blank lines and untrusted-comment lines are skipped; the first other line is taken as the
    // key.
    if (line.empty() || line.rfind(kUntrusted, 0) == 0) continue;
    key_line = line;
    break;
  }
  const auto raw = base64_decode(key_line);
  // 42 bytes: the two algorithm bytes "Ed", an 8-byte key id and a 32-byte Ed25519 key.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return fail(std::string("invalid minisign public key"));
  }
  PublicKey k;
  std::copy(raw->begin() + 2, raw->begin() + 10, k.key_id.begin());
  std::copy(raw->begin() + 10, raw->end(), k.key.begin());
  return k;
}

Result<Signature, std::string> parse_signature(std::string_view text) {
  if (!sodium_ready()) return fail(std::string("libsodium could not be initialised"));
  const std::string full = file_text(text);
  const auto lines = lines_of(full);
  // Expected order: untrusted comment, signature line, trusted comment, then the global signature
  // line.
  if (lines.size() < 4 || lines[0].rfind(kUntrusted, 0) != 0 || lines[2].rfind(kTrusted, 0) != 0) {
    return fail(std::string("invalid signature: not a minisign signature"));
  }
  const auto raw = base64_decode(lines[1]);
  // 74 bytes: two algorithm bytes, an 8-byte key id and a 64-byte signature; "Ed" marks a
  // signature over the message itself and "ED" one over its digest.
  if (!raw || raw->size() != 74 || (*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D')) {
    return fail(std::string("invalid signature: unsupported or damaged signature line"));
  }
  const auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64) return fail(std::string("invalid signature: damaged trusted comment signature"));
  Signature s;
  s.prehashed = (*raw)[1] == 'D';
  std::copy(raw->begin() + 2, raw->begin() + 10, s.key_id.begin());
  std::copy(raw->begin() + 10, raw->end(), s.sig.begin());
  s.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy(global->begin(), global->end(), s.global_sig.begin());
  return s;
}

namespace {

// Checks everything but the message signature: key id and the trusted comment's signature.
Result<Unit, std::string> check_envelope(const PublicKey& key, const Signature& sig) {
  if (sig.key_id != key.key_id) {
    // Both key ids are printed in hex, so the message shows which key made the signature.
    return fail("signature was made with key " + key_id_hex(sig.key_id) + ", expected " + key_id_hex(key.key_id));
  }
  // The global signature covers the 64 signature bytes followed by the comment text, so changing
  // either one makes this check fail.
  std::vector<std::uint8_t> signed_comment(sig.sig.begin(), sig.sig.end());
  signed_comment.insert(signed_comment.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_sig.data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0) {
    return fail(std::string("signature verification failed: trusted comment does not match"));
  }
  return Unit{};
}

Result<Unit, std::string> check_message(const PublicKey& key, const Signature& sig, const std::uint8_t* m, size_t n) {
  if (crypto_sign_verify_detached(sig.sig.data(), m, n, key.key.data()) != 0) {
    return fail(std::string("signature verification failed: the package does not match its signature"));
  }
  return Unit{};
}

}  // namespace

Result<Unit, std::string> verify(const PublicKey& key, const Signature& sig, std::string_view message) {
  if (auto e = check_envelope(key, sig); !e) return e;
  const auto* m = reinterpret_cast<const std::uint8_t*>(message.data());
  if (!sig.prehashed) return check_message(key, sig, m, message.size());
  // The digest is the full 64 bytes, the length that prehashed signatures cover.
  std::uint8_t digest[crypto_generichash_BYTES_MAX];
  crypto_generichash(digest, sizeof digest, m, message.size(), nullptr, 0);
  return check_message(key, sig, digest, sizeof digest);
}

Result<Unit, std::string> verify_file(const PublicKey& key, const Signature& sig, const std::filesystem::path& file) {
  if (auto e = check_envelope(key, sig); !e) return e;
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read " + file.string());
  if (!sig.prehashed) {
    // Without prehashing, the whole file is read into memory and checked in one call.
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return check_message(key, sig, reinterpret_cast<const std::uint8_t*>(all.data()), all.size());
  }
  crypto_generichash_state st;
  crypto_generichash_init(&st, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buf(1 << 16);
  // A short last read sets failbit and ends the loop, but gcount still holds its byte count, so
  // that last piece is hashed first.
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    if (in.gcount() > 0) {
      crypto_generichash_update(&st, reinterpret_cast<const std::uint8_t*>(buf.data()), static_cast<size_t>(in.gcount()));
    }
  }
  // bad() tells a real read error apart from the normal end of the file.
  if (in.bad()) return fail("cannot read " + file.string());
  std::uint8_t digest[crypto_generichash_BYTES_MAX];
  crypto_generichash_final(&st, digest, sizeof digest);
  return check_message(key, sig, digest, sizeof digest);
}

}  // namespace qm::shell::minisign
