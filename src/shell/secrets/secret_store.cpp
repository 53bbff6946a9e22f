/*
 * Implements two secret stores: a mutex-guarded session map, and a Secret Service store built on
 * libsecret's synchronous calls. The Secret Service store keys items by a single "key" attribute
 * under a schema named after the app id. It layers two session-only records over the service:
 * values whose write failed, held in a memory store, and keys whose deletion failed, which
 * load_all hides. open_secret_store probes the service with one search and falls back to the
 * memory store when that search fails.
 */
#include "shell/secrets/secret_store.h"

#include <libsecret/secret.h>

#include <cstdio>
#include <set>

#include "shell/app_paths.h"

namespace qm::shell {

std::map<std::string, std::string> MemorySecretStore::load_all() {
  std::lock_guard lock(mu_);
  return values_;
}

bool MemorySecretStore::set(const std::string& key, const std::string& value) {
  std::lock_guard lock(mu_);
  values_[key] = value;
  // Always false, since memory never counts as lasting storage.
  return false;
}

void MemorySecretStore::remove(const std::string& key) {
  std::lock_guard lock(mu_);
  values_.erase(key);
}

namespace {

const SecretSchema* schema() {
  // Static, so the c_str pointer stored in the schema stays valid for the life of the process.
  static const std::string name = std::string(app_id()) + ".Secret";
  static const SecretSchema s = [] {
    SecretSchema out{};
    out.name = name.c_str();
    out.flags = SECRET_SCHEMA_NONE;
    // The remaining attribute slots, zeroed by out{}, end the attribute list.
    out.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return out;
  }();
  return &s;
}

std::string take_error(GError* err) {
  std::string msg = err != nullptr ? err->message : "unknown error";
  if (err != nullptr) g_error_free(err);
  return msg;
}

// Secret Service items of this application. What a write could not persist stays in memory for
// the session and shadows the service. Used from one thread at a time.
class SecretServiceStore : public SecretStore {
 public:
  // Nothing when the service cannot be searched.
  static std::unique_ptr<SecretServiceStore> open() {
    auto store = std::make_unique<SecretServiceStore>();
    // A search with no output map serves as the availability probe: it loads every secret but
    // keeps none.
    if (!store->search(nullptr)) return nullptr;
    return store;
  }

  std::map<std::string, std::string> load_all() override {
    std::map<std::string, std::string> out;
    search(&out);
    // Session values override service values, and then keys whose removal failed are hidden.
    for (const auto& [k, v] : session_.load_all()) out[k] = v;
    for (const auto& k : removed_) out.erase(k);
    return out;
  }

  bool set(const std::string& key, const std::string& value) override {
    // A new value cancels an earlier failed removal, so the key shows again even if this write
    // fails.
    removed_.erase(key);
    GError* err = nullptr;
    const std::string label = "Quillmar " + key;
    const bool ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                               nullptr, &err, "key", key.c_str(), nullptr);
    if (ok) {
      // Drops any session copy left by an earlier failed write, so load_all reads the service
      // value.
      session_.remove(key);
      return true;
    }
    std::fprintf(stderr, "[secrets] %s kept for this session only: %s\n", key.c_str(), take_error(err).c_str());
    session_.set(key, value);
    return false;
  }

  void remove(const std::string& key) override {
    session_.remove(key);
    GError* err = nullptr;
    secret_password_clear_sync(schema(), nullptr, &err, "key", key.c_str(), nullptr);
    if (err != nullptr) {
      std::fprintf(stderr, "[secrets] %s could not be removed: %s\n", key.c_str(), take_error(err).c_str());
      removed_.insert(key);  // at least gone for this session
    }
  }

  const char* kind() const override { return "secret-service"; }

 private:
  // Every item of our schema; false when the service does not answer.
  bool search(std::map<std::string, std::string>* out) {
    GError* err = nullptr;
    // An empty attribute table matches every item of the schema.
    GHashTable* none = g_hash_table_new(g_str_hash, g_str_equal);
    GList* items = secret_password_searchv_sync(
        schema(), none,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &err);
    g_hash_table_unref(none);
    if (err != nullptr) {
      std::fprintf(stderr, "[secrets] Secret Service unavailable: %s\n", take_error(err).c_str());
      return false;
    }
    for (GList* l = items; l != nullptr; l = l->next) {
      auto* item = static_cast<SecretRetrievable*>(l->data);
      GHashTable* attrs = secret_retrievable_get_attributes(item);
      const auto* key = static_cast<const char*>(g_hash_table_lookup(attrs, "key"));
      // Per-item failures are skipped silently; only a failing search marks the service as
      // unavailable.
      SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, nullptr);
      if (out != nullptr && key != nullptr && value != nullptr) {
        const char* text = secret_value_get_text(value);
        if (text != nullptr) (*out)[key] = text;
      }
      if (value != nullptr) secret_value_unref(value);
      g_hash_table_unref(attrs);
    }
    g_list_free_full(items, g_object_unref);
    return true;
  }

  MemorySecretStore session_;
  std::set<std::string> removed_;
};

}  // namespace

std::unique_ptr<SecretStore> open_secret_service_store() { return SecretServiceStore::open(); }

std::shared_ptr<SecretStore> open_secret_store() {
  if (auto s = open_secret_service_store()) return s;
  return std::make_shared<MemorySecretStore>();
}

}  // namespace qm::shell
