/*
 * Tests the updater's minisign parsing and verification using keys and signatures from TestKey,
 * plus the built-in release key setting. When the minisign tool is installed, it also checks files
 * that the tool signed. The local verify helper chains parse_public_key, parse_signature and
 * ms::verify and stops at the first error, so each check sees the message of whichever stage
 * failed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "minisign_support.h"
#include "plugin_config.h"
#include "shell/updater/minisign.h"
#include "shell_test_support.h"

namespace ms = qm::shell::minisign;
using qm::test::TestKey;

namespace {
qm::Result<qm::Unit, std::string> verify(const std::string& pub, const std::string& sig, const std::string& msg) {
  auto k = ms::parse_public_key(pub);
  if (!k) return qm::fail(k.error());
  auto s = ms::parse_signature(sig);
  if (!s) return qm::fail(s.error());
  return ms::verify(k.value(), s.value(), msg);
}
}  // namespace

TEST(Minisign, VerifiesGoodSignaturesAndRefusesTheRest) {
  const TestKey key, other;
  const std::string msg(100000, 'q');
  std::string flipped = msg;
  // Flipping one bit in one byte of 100000 is enough to make verification fail.
  flipped[5000] ^= 1;
  EXPECT_TRUE(verify(key.public_key_file(), key.sign(msg), msg).ok());
  EXPECT_TRUE(verify(key.public_key_setting(), key.sign_setting(msg), msg).ok());
  // Passing false produces the signature over the message itself instead of over its digest.
  EXPECT_TRUE(verify(key.public_key_file(), key.sign(msg, false), msg).ok());  // legacy, not prehashed

  auto tampered = verify(key.public_key_file(), key.sign(msg), flipped);
  EXPECT_EQ(tampered.error(), "signature verification failed: the package does not match its signature");
  // The other key has a different id, so the failure names the key the signature was made with.
  EXPECT_NE(verify(key.public_key_file(), other.sign(msg), msg).error().find("signature was made with key"), std::string::npos);

  // The other key's signature carrying our key id still fails on the key itself.
  TestKey impostor = other;
  // With the ids matching, the id check passes and the Ed25519 check of the signature itself must
  // fail.
  impostor.id = key.id;
  EXPECT_FALSE(verify(key.public_key_file(), impostor.sign(msg), msg).ok());

  // An edited trusted comment breaks the global signature.
  std::string sig = key.sign(msg);
  // Changing one character of the trusted comment leaves the signature line valid, so only the
  // global signature can catch it.
  sig.replace(sig.find("file:pkg"), 8, "file:pkh");
  EXPECT_EQ(verify(key.public_key_file(), sig, msg).error(), "signature verification failed: trusted comment does not match");

  EXPECT_FALSE(verify(key.public_key_file(), "", msg).ok());
  // Text with all four expected lines but no real signature in them is refused.
  EXPECT_FALSE(verify(key.public_key_file(), "untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n", msg).ok());
  EXPECT_FALSE(ms::parse_public_key("not a key").ok());
}

TEST(Minisign, BuiltInReleaseKeyParses) {
  const std::string setting = qm::build::kUpdaterPubkey;
  // The compiled-in setting has a fixed length and must parse as a public key.
  EXPECT_EQ(setting.size(), 152u);
  EXPECT_TRUE(ms::parse_public_key(setting).ok());
}

// Signatures made by the minisign tool itself (default prehashed form) verify, files streamed.
TEST(Minisign, InteroperatesWithTheMinisignTool) {
  // command -v exits nonzero when minisign is not on PATH, and the test is then skipped.
  if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign not installed";
  qm::test::TempDir tmp;
  const auto dir = tmp.path().string();
  qm::test::write_text(tmp / "pkg.bin", std::string(300000, 'x') + "tail");
  // Generates a key pair without a password (-W), then signs pkg.bin with the given trusted
  // comment.
  const std::string cmd = "cd " + dir + " && minisign -G -W -p pub.key -s sec.key >/dev/null 2>&1 && " +
                          "minisign -S -s sec.key -m pkg.bin -t 'quillmar test' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto key = ms::parse_public_key(qm::test::read_text(tmp / "pub.key"));
  auto sig = ms::parse_signature(qm::test::read_text(tmp / "pkg.bin.minisig"));
  ASSERT_TRUE(key.ok() && sig.ok());
  // The tool's default output is the prehashed form.
  EXPECT_TRUE(sig.value().prehashed);
  EXPECT_EQ(sig.value().trusted_comment, "quillmar test");
  EXPECT_TRUE(ms::verify_file(key.value(), sig.value(), tmp / "pkg.bin").ok());
  // Only the last character changes, from "l" to "1", so the size stays the same and only the
  // content differs.
  qm::test::write_text(tmp / "pkg.bin", std::string(300000, 'x') + "tai1");
  EXPECT_FALSE(ms::verify_file(key.value(), sig.value(), tmp / "pkg.bin").ok());
}
