/*
 * Builds the fs plugin commands, each wrapped by scoped so it runs only on a resolved path the
 * FsScope allows for its access kind. Failures become error replies naming the action, the path
 * and the system error. Writes go through write_contents, which either appends or writes the whole
 * file atomically; read_file and read_text_file both reply with raw bytes.
 */
#include "shell/plugins/fs_plugin.h"

#include <sys/stat.h>

#include <string>

#include "shell/file_io.h"

namespace qm::shell {
namespace fs = std::filesystem;

namespace {

using Body = std::function<PluginResult(const PluginRequest&, const fs::path&)>;

// Every command takes `path`, passes the scope check for its kind of access, then runs on the
// resolved path (never on the page's spelling of it).
PluginHandler scoped(std::shared_ptr<const FsScope> scope, const char* command, FsAccess access, Body body) {
  return checked([scope = std::move(scope), command, access, body = std::move(body)](PluginRequest req,
                                                                                      PluginDone done) {
    const auto path = arg<std::string>(req, command, "path");
    const auto resolved = scope->allow(path, access);
    // The refusal quotes the page's spelling of the path, not the resolved one.
    if (!resolved) return done(reply_error(forbidden_path_message(path)));
    done(body(req, *resolved));
  });
}

std::string failure(const char* what, const fs::path& p, const std::string& err) {
  return std::string("failed to ") + what + " " + p.string() + ": " + err;
}

bool option(const PluginRequest& req, const char* name, bool fallback) {
  const auto it = req.args.find("options");
  if (it == req.args.end() || !it->is_object()) return fallback;
  const auto v = it->find(name);
  // Missing or non-boolean values fall back, e.g. {"options":{"append":"yes"}} reads as false.
  return v != it->end() && v->is_boolean() ? v->get<bool>() : fallback;
}

PluginResult write_contents(const PluginRequest& req, const fs::path& p, std::string_view data) {
  const bool append = option(req, "append", false);
  const bool create = option(req, "create", true);
  // With create false, a missing file fails with the ENOENT text before any write is attempted.
  if (!create && !fs::exists(p)) return reply_error(failure("write", p, system_error_text(ENOENT)));
  // Only append_file receives create; the atomic write relies on the check above.
  auto r = append ? append_file(p, data, create) : write_file_atomic(p, data);
  if (!r) return reply_error(failure("write", p, r.error()));
  return reply_json(nullptr);
}

// write_file data: a JSON array of byte values, or the raw request body.
Result<std::string, std::string> bytes_argument(const PluginRequest& req) {
  const auto it = req.args.find("data");
  // With no data, or null, the raw body is the byte argument (octet-stream uploads).
  if (it == req.args.end() || it->is_null()) return std::string(req.raw.begin(), req.raw.end());
  if (!it->is_array()) return fail(std::string("invalid args `data` for command `write_file`: expected an array of bytes"));
  std::string out;
  out.reserve(it->size());
  for (const auto& v : *it) {
    // Every element must be an integer from 0 to 255, e.g. [104,105] gives "hi"; one 256 or -1
    // rejects the whole array.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 255) {
      return fail(std::string("invalid args `data` for command `write_file`: expected an array of bytes"));
    }
    out.push_back(static_cast<char>(v.get<std::int64_t>()));
  }
  return out;
}

PluginResult read_bytes(const fs::path& p) {
  auto bytes = read_whole_file(p);
  if (!bytes) return reply_error(failure("read", p, bytes.error()));
  return reply_bytes(std::move(bytes.value()));
}

}  // namespace

PluginTable fs_plugin(std::shared_ptr<const FsScope> scope) {
  PluginTable t;
  t["plugin:fs|exists"] = scoped(scope, "exists", FsAccess::Read, [](const PluginRequest&, const fs::path& p) {
    struct stat st {};
    // lstat, so a dangling symlink still counts as existing; the reply is true or false, never an
    // error.
    return reply_json(::lstat(p.c_str(), &st) == 0);
  });
  t["plugin:fs|mkdir"] = scoped(scope, "mkdir", FsAccess::Write, [](const PluginRequest& req, const fs::path& p) {
    std::error_code ec;
    if (option(req, "recursive", false)) {
      fs::create_directories(p, ec);
    } else if (!fs::create_directory(p, ec) && !ec) {
      ec = std::make_error_code(std::errc::file_exists);
    }
    if (ec) return reply_error(failure("create directory", p, ec.message()));
    return reply_json(nullptr);
  });
  t["plugin:fs|read_dir"] = scoped(scope, "read_dir", FsAccess::Read, [](const PluginRequest&, const fs::path& p) {
    std::error_code ec;
    Json entries = Json::array();
    // Stops at the first error, and the entries gathered so far are dropped for the error reply.
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
      // symlink_status reports a link as a link, with isDirectory and isFile false for it.
      const auto status = it->symlink_status();
      entries.push_back({{"name", it->path().filename().string()},
                         {"isDirectory", fs::is_directory(status)},
                         {"isFile", fs::is_regular_file(status)},
                         {"isSymlink", fs::is_symlink(status)}});
    }
    if (ec) return reply_error(failure("read directory", p, ec.message()));
    return reply_json(std::move(entries));
  });
  t["plugin:fs|read_file"] = scoped(scope, "read_file", FsAccess::Read,
                                    [](const PluginRequest&, const fs::path& p) { return read_bytes(p); });
  t["plugin:fs|read_text_file"] = scoped(scope, "read_text_file", FsAccess::Read,
                                         [](const PluginRequest&, const fs::path& p) { return read_bytes(p); });
  t["plugin:fs|write_file"] = scoped(scope, "write_file", FsAccess::Write, [](const PluginRequest& req, const fs::path& p) {
    auto data = bytes_argument(req);
    if (!data) return reply_error(data.error());
    return write_contents(req, p, data.value());
  });
  t["plugin:fs|write_text_file"] =
      scoped(scope, "write_text_file", FsAccess::Write, [](const PluginRequest& req, const fs::path& p) {
        return write_contents(req, p, arg<std::string>(req, "write_text_file", "contents"));
      });
  return t;
}

}  // namespace qm::shell
