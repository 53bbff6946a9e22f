// The probe: is there a script, an interpreter, and an engine the script can drive?
#pragma once
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/ocr/ocr_locate.h"

namespace qm::ocr {

// A hung interpreter must not hang the probe forever.
inline constexpr std::chrono::seconds kProbeTimeout{120};

// The OcrProbe record for a probe run that printed `out` and `err`.
nlohmann::ordered_json probe_reply_from_output(const std::string& python, const std::string& script,
                                               const std::string& out, const std::string& err);

nlohmann::ordered_json run_probe(const OcrEnv& env, std::chrono::milliseconds timeout = kProbeTimeout);

}  // namespace qm::ocr
