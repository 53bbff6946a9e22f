/*
 * Exercises the secret stores two ways. Against a real Secret Service session, values written
 * through one store object must be loaded by a second object opened after the first is destroyed.
 * A repeated set must replace the earlier value, remove must drop its key, and the token must
 * appear in no regular file under HOME. With the session bus pointed at a missing socket,
 * open_secret_service_store yields null, and open_secret_store falls back to a memory store whose
 * set returns false but still keeps the value.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/secrets/secret_store.h"
#include "shell_test_support.h"

using namespace qm::test;
namespace fs = std::filesystem;

// Runs only inside tests/support/with_keyring.sh (the ctest entry SecretService.RealKeyring).
TEST(SecretServiceStore, RoundTripThroughTheKeyringAndNothingInPlainText) {
  // The environment variable gates the test, so an ordinary run reports it as skipped instead of
  // failing for lack of a keyring.
  if (std::getenv("QM_SECRET_SERVICE_TEST") == nullptr) GTEST_SKIP() << "needs a Secret Service session";
  // The process id makes the token distinctive, so the scan of HOME at the end cannot match
  // unrelated text by chance.
  const std::string value = "tok-" + std::to_string(::getpid()) + "-zq8";
  {
    auto store = qm::shell::open_secret_service_store();
    ASSERT_NE(store, nullptr);
    EXPECT_STREQ(store->kind(), "secret-service");
    // The keyring must start empty, so that the count of two checked later comes only from the
    // sets in this block.
    EXPECT_TRUE(store->load_all().empty());
    EXPECT_TRUE(store->set("qm.sync.token", value));
    EXPECT_TRUE(store->set("qm.ai.external.apiKey", "sk-1"));
    EXPECT_TRUE(store->set("qm.ai.external.apiKey", "sk-2"));  // replaces
  }
  // The first store is destroyed at the closing brace, so whatever this second object loads has
  // come back from the keyring, not from the first object's memory.
  auto again = qm::shell::open_secret_service_store();
  ASSERT_NE(again, nullptr);
  const auto all = again->load_all();
  // Two entries, not three: the second set of the apiKey replaced the first, as the reread value
  // "sk-2" confirms.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all.at("qm.sync.token"), value);
  EXPECT_EQ(all.at("qm.ai.external.apiKey"), "sk-2");
  again->remove("qm.ai.external.apiKey");
  EXPECT_EQ(again->load_all().count("qm.ai.external.apiKey"), 0u);

  // The keyring file is encrypted: the value appears in no file under HOME.
  for (const auto& e : fs::recursive_directory_iterator(std::getenv("HOME"))) {
    // Only regular files are read; directories, sockets and links met by the recursive walk are
    // skipped.
    if (e.is_regular_file()) {
      EXPECT_EQ(read_text(e.path()).find(value), std::string::npos) << e.path();
    }
  }
}

TEST(SecretStore, WithoutASecretServiceSecretsStayInMemory) {
  // An unreachable bus address makes the Secret Service connection fail; ScopedEnv restores the
  // real address when the test ends.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qm-bus");
  EXPECT_EQ(qm::shell::open_secret_service_store(), nullptr);
  auto store = qm::shell::open_secret_store();
  EXPECT_STREQ(store->kind(), "memory");
  // A false return reports that the value was not persisted, yet load_all on the same store still
  // returns it.
  EXPECT_FALSE(store->set("qm.sync.pw", "pw"));
  EXPECT_EQ(store->load_all().at("qm.sync.pw"), "pw");
}
