/*
 * A name-to-handler map behind one mutex; find returns a copy, callable after the lock is
 * released, and names come out sorted.
 */
#include "shell/plugin_registry.h"

namespace qm {

void PluginRegistry::add(const std::string& full_name, PluginHandler handler) {
  std::lock_guard lock(mu_);
  handlers_[full_name] = std::move(handler);
}

std::optional<PluginHandler> PluginRegistry::find(const std::string& full_name) const {
  std::lock_guard lock(mu_);
  auto it = handlers_.find(full_name);
  if (it == handlers_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> PluginRegistry::names() const {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& [k, _] : handlers_) out.push_back(k);
  return out;
}

}  // namespace qm
