/*
 * Produces the page bridge script and its CSP hash. The script template has four placeholders,
 * each replaced by a JSON-encoded string, so the token and origin land in the script as quoted,
 * escaped JavaScript literals. script_hash must be computed over the exact text that is injected;
 * any later change to that text leaves it outside the hash the policy lists. In the script, the
 * ticket function is captured and then deleted from window, so only the bridge holds it. The early
 * return keeps a second injection from redefining the frozen, non-configurable object.
 */
#include "shell/bridge_script.h"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "shell/shared_bytes.h"

namespace qm {

namespace {
// Requests: POST <origin>/__ipc/<name>. A JSON body by default; an ArrayBuffer or typed array is
// sent as raw bytes. Replies: application/octet-stream resolves an ArrayBuffer, JSON resolves its
// value; a non-2xx reply rejects with its JSON value (a {code, message} object or a text), never
// with an Error instance. Where the web process extension gave this page its ticket function, large
// byte replies come as a shared-memory ticket, redeemed here for the ArrayBuffer.
constexpr const char* kScript = R"JS((() => {
  if (window.__QUILLMAR_IPC__) return;
  const ORIGIN = __ORIGIN__;
  const TOKEN = __TOKEN__;
  const SHARED_BYTES = __SHARED_TYPE__;
  const takeBytes = typeof window.__qm_take_bytes === "function" ? window.__qm_take_bytes : null;
  delete window.__qm_take_bytes;
  const listeners = new Map();
  let nextId = 1;
  const isBytes = (v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v);
  async function invoke(cmd, args, options) {
    const headers = { "X-QM-Token": TOKEN };
    if (takeBytes) headers["X-QM-Accept-Bytes"] = __SHARED_VALUE__;
    const extra = (options && options.headers) || {};
    for (const k of Object.keys(extra)) headers[k] = String(extra[k]);
    let body;
    if (isBytes(args)) {
      headers["Content-Type"] = "application/octet-stream";
      body = args;
    } else {
      headers["Content-Type"] = "application/json";
      body = JSON.stringify(args === undefined ? {} : args);
    }
    let res;
    try {
      res = await fetch(ORIGIN + "/__ipc/" + encodeURIComponent(String(cmd)), { method: "POST", headers, body });
    } catch (e) {
      throw "IPC transport failed: " + String(e);
    }
    const type = res.headers.get("Content-Type") || "";
    if (res.ok && type.startsWith("application/octet-stream")) return await res.arrayBuffer();
    if (res.ok && type.startsWith(SHARED_BYTES)) {
      const { ticket } = await res.json();
      return await new Promise((resolve, reject) =>
        takeBytes(String(ticket), resolve, (why) => reject("IPC transport failed: " + String(why))));
    }
    const text = await res.text();
    let value;
    try {
      value = text === "" ? null : JSON.parse(text);
    } catch (e) {
      value = text;
    }
    if (res.ok) return value;
    throw value;
  }
  function listen(event, handler) {
    const id = nextId++;
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Map()));
    set.set(id, handler);
    return id;
  }
  function unlisten(event, id) {
    const set = listeners.get(event);
    if (set) set.delete(id);
  }
  function __emit(event, payload) {
    const set = listeners.get(event);
    if (!set) return;
    for (const [id, handler] of Array.from(set)) {
      try {
        handler({ event, id, payload });
      } catch (e) {
        console.error("[ipc] listener of " + event + " failed", e);
      }
    }
  }
  let beforeExit = null;
  function onBeforeExit(handler) {
    beforeExit = typeof handler === "function" ? handler : null;
  }
  async function __beforeExit() {
    if (beforeExit) await beforeExit();
  }
  Object.defineProperty(window, "__QUILLMAR_IPC__", {
    value: Object.freeze({ invoke, listen, unlisten, onBeforeExit, __emit, __beforeExit }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that itself contains the
  // placeholder is not expanded again and the loop ends.
  for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
    s.replace(pos, from.size(), to);
  }
}
}  // namespace

std::string bridge_script(const std::string& ipc_origin, const std::string& token) {
  std::string s = kScript;
  // dump() adds quotes and escapes: a token abc becomes "abc" in the script, and quotes or
  // backslashes in the value cannot end the literal early.
  replace_all(s, "__ORIGIN__", nlohmann::json(ipc_origin).dump());
  replace_all(s, "__TOKEN__", nlohmann::json(token).dump());
  replace_all(s, "__SHARED_TYPE__", nlohmann::json(kSharedBytesType).dump());
  // The script sends this value only when the ticket function was present at injection.
  replace_all(s, "__SHARED_VALUE__", nlohmann::json(kSharedBytesHeaderValue).dump());
  return s;
}

std::string script_hash(const std::string& script) {
  // SHA-256 yields 32 bytes; len goes in as the buffer size and comes back as the digest length.
  guint8 digest[32];
  gsize len = sizeof digest;
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(script.data()), static_cast<gssize>(script.size()));
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  // The "sha256-<base64>" form matches what extend_script_src quotes into script-src as a hash
  // source.
  std::string out = std::string("sha256-") + b64;
  g_free(b64);
  return out;
}

}  // namespace qm
