/*
 * Maps the page's folder names to real folders and serves two path commands. resolve_directory
 * looks the name up through well_known_dir and may join a sub-path onto it. resolve joins a list
 * of parts into one absolute path. The resource folder comes from the callback given to
 * path_plugin, which is asked again on each lookup. Both commands reply with the path as a JSON
 * string, and checked turns a missing or mistyped argument into a failure reply.
 */
#include "shell/plugins/path_plugin.h"

#include <string>
#include <vector>

#include "lib/unicode_text.h"
#include "shell/app_paths.h"

namespace qm::shell {
namespace fs = std::filesystem;

// Some names share a folder: "appData" and "appLocalData" give one path, and "data" and
// "localData" give another. The result is empty for an unknown name, and for "resource" when the
// callback is missing or finds nothing.
std::optional<fs::path> well_known_dir(std::string_view name,
                                       const std::function<std::optional<fs::path>()>& resource_dir) {
  if (name == "home") return home_dir();
  if (name == "document") return user_dir(UserDir::Documents);
  if (name == "download") return user_dir(UserDir::Download);
  if (name == "desktop") return user_dir(UserDir::Desktop);
  if (name == "picture") return user_dir(UserDir::Pictures);
  if (name == "audio") return user_dir(UserDir::Music);
  if (name == "video") return user_dir(UserDir::Videos);
  if (name == "appData" || name == "appLocalData") return app_data_dir();
  if (name == "appConfig") return app_config_dir();
  if (name == "appCache") return app_cache_dir();
  if (name == "data" || name == "localData") return xdg_data_home();
  if (name == "config") return xdg_config_home();
  if (name == "cache") return xdg_cache_home();
  if (name == "temp") return temp_dir();
  // An empty std::function is tested first, so a missing callback gives nothing instead of
  // throwing bad_function_call.
  if (name == "resource") return resource_dir ? resource_dir() : std::nullopt;
  return std::nullopt;
}

PluginTable path_plugin(std::function<std::optional<fs::path>()> resource_dir) {
  PluginTable t;
  t["plugin:path|resolve_directory"] = checked([resource_dir](PluginRequest req, PluginDone done) {
    const auto name = arg<std::string>(req, "resolve_directory", "directory");
    const auto sub = arg_or<std::string>(req, "resolve_directory", "path", "");
    auto dir = well_known_dir(name, resource_dir);
    if (!dir) return done(reply_error("unknown path: " + text::quoted(name)));
    // The joined path is normalised by its text alone, without touching the disk. For example,
    // "/home/u" with "a/../b" becomes "/home/u/b".
    if (!sub.empty()) *dir = (*dir / sub).lexically_normal();
    done(reply_json(dir->string()));
  });
  t["plugin:path|resolve"] = checked([](PluginRequest req, PluginDone done) {
    const auto parts = arg<std::vector<std::string>>(req, "resolve", "paths");
    fs::path out;
    for (const auto& p : parts) out /= p;  // a later absolute part replaces what came before
    // A relative result is placed under the process's current folder. If that folder can't be
    // read, current_path gives an empty path and the result stays relative.
    if (!out.is_absolute()) {
      std::error_code ec;
      out = fs::current_path(ec) / out;
    }
    // With the current folder "/w", ["a", "b/../c"] gives "/w/a/c". An empty list gives the
    // current folder itself.
    done(reply_json(out.lexically_normal().string()));
  });
  return t;
}

}  // namespace qm::shell
