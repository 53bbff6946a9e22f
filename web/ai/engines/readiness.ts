// Which model answers: the cloud service whenever the user is signed in, else the user's own model
// service once it is switched on, configured and its privacy notice confirmed.
import { isLoggedIn } from "../../sync/auth";
import { createExternalModelClient } from "../external";
import { LOCAL_AI_ENGINE } from "../local/engine";
import { CLOUD_AI_ENGINE } from "./cloud";
import { DEFAULT_EXTERNAL_MODEL, getExternalModelConfig, isAiEnabled, isOfflineAi, isPrivacyAcked } from "./settings";
import type { AiEngine, AiReadiness } from "./types";

export const READINESS_REASONS = {
  switchOff: "未登录账号，且未开启「AI 辅助」总开关",
  offline: "当前是「本地离线」模式（设置里切到「联网模型」）",
  noBaseUrl: "未填写 Base URL",
  noApiKey: "未填写 API Key",
  noPrivacyAck: "未确认「数据会发往该服务」的隐私提示",
} as const;

const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");

/** The configured endpoint, trimmed, with the default model for an empty one. */
function externalSettings() {
  const cfg = getExternalModelConfig();
  return { baseUrl: text(cfg.baseUrl), apiKey: text(cfg.apiKey), model: text(cfg.model) || DEFAULT_EXTERNAL_MODEL };
}

export function aiReadiness(): AiReadiness {
  if (isLoggedIn()) return { ready: true, via: "cloud" };
  if (!isAiEnabled()) return { ready: false, reason: READINESS_REASONS.switchOff };
  if (isOfflineAi()) return { ready: false, reason: READINESS_REASONS.offline };
  const { baseUrl, apiKey } = externalSettings();
  if (!baseUrl) return { ready: false, reason: READINESS_REASONS.noBaseUrl };
  if (!apiKey) return { ready: false, reason: READINESS_REASONS.noApiKey };
  if (isPrivacyAcked()) return { ready: true, via: "external" };
  return { ready: false, reason: READINESS_REASONS.noPrivacyAck };
}

function externalEngine(): AiEngine {
  const { baseUrl, apiKey, model } = externalSettings();
  return createExternalModelClient(baseUrl, apiKey, model);
}

export function getAiEngine(): AiEngine | null {
  const r = aiReadiness();
  if (!r.ready) return null;
  return r.via === "cloud" ? CLOUD_AI_ENGINE : externalEngine();
}

/** Like `getAiEngine`, falling back to the local engine; nothing when signed out with the switch off. */
export function getAiEngineOrLocal(): AiEngine | null {
  if (isLoggedIn()) return CLOUD_AI_ENGINE;
  if (!isAiEnabled()) return null;
  if (isOfflineAi()) return LOCAL_AI_ENGINE;
  const { baseUrl, apiKey } = externalSettings();
  return baseUrl && apiKey && isPrivacyAcked() ? externalEngine() : LOCAL_AI_ENGINE;
}
