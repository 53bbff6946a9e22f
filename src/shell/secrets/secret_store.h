// Where the page's secrets (sign-in token, password, sync passphrase, API keys) live: the desktop's
// Secret Service through libsecret; without one, this process's memory only, for the session.
// Never a plain file. Values are never logged.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qm::shell {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Every secret this application stored, by key.
  virtual std::map<std::string, std::string> load_all() = 0;
  // Returns whether the value reached lasting storage (false: kept for this session only).
  virtual bool set(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
  // "secret-service" or "memory".
  virtual const char* kind() const = 0;
};

class MemorySecretStore : public SecretStore {
 public:
  std::map<std::string, std::string> load_all() override;
  bool set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  const char* kind() const override { return "memory"; }

 private:
  std::mutex mu_;
  std::map<std::string, std::string> values_;
};

// The Secret Service store, or nothing when no Secret Service answers on the session bus.
std::unique_ptr<SecretStore> open_secret_service_store();
// The Secret Service store when there is one, else the memory store.
std::shared_ptr<SecretStore> open_secret_store();

}  // namespace qm::shell
