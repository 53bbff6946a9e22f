// plugin:secrets — load (every stored secret, read once when the page starts), set, remove.
// Keys are the page's "qm." names. The store is opened on first use, off the main thread.
#pragma once
#include <functional>
#include <memory>

#include "shell/plugins/plugin_call.h"
#include "shell/secrets/secret_store.h"

namespace qm::shell {

using SecretStoreFactory = std::function<std::shared_ptr<SecretStore>()>;

PluginTable secrets_plugin(SecretStoreFactory open = open_secret_store);

}  // namespace qm::shell
