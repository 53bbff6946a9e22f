// Plain blocking HTTP(S) GET for the updater, meant for a worker thread (libsoup, one session per call).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "lib/result.h"

namespace qm::shell {

// The whole body of a 2xx reply (at most max_bytes). Failures: "update server answered HTTP 404", a
// network error's text, "reply too large".
Result<std::string, std::string> http_get_text(const std::string& url, std::size_t max_bytes, unsigned timeout_s = 30);

// Streams a 2xx reply: on_start gets the announced length (nothing when unknown), on_chunk every
// piece in order (returning false stops with an error).
Result<Unit, std::string> http_download(const std::string& url, const std::function<void(std::optional<std::uint64_t>)>& on_start,
                                        const std::function<bool(const char*, std::size_t)>& on_chunk, unsigned timeout_s = 60);

}  // namespace qm::shell
