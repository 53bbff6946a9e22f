// The AI settings in local storage. Reads treat any storage failure as the default; failed writes are
// dropped. The external model's API key is not kept here but in the secret store.
import { getSecret, SECRET_KEYS, setSecret } from "../../host/secrets";
import type { ExternalModelConfig } from "./types";

export const AI_SETTING_KEYS = {
  enabled: "qm.ai.enabled",
  privacyAck: "qm.ai.privacyAck",
  external: "qm.ai.external",
  offline: "qm.ai.offline",
} as const;

export const DEFAULT_EXTERNAL_MODEL = "gpt-4o-mini";

function read(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // a setting that cannot be stored keeps its old value
  }
}

export const isAiEnabled = () => read(AI_SETTING_KEYS.enabled) === "1";
export const setAiEnabled = (on: boolean) => write(AI_SETTING_KEYS.enabled, on ? "1" : "0");
export const isPrivacyAcked = () => read(AI_SETTING_KEYS.privacyAck) === "1";
export const ackPrivacy = () => write(AI_SETTING_KEYS.privacyAck, "1");
export const isOfflineAi = () => read(AI_SETTING_KEYS.offline) === "1";

const apiKey = () => getSecret(SECRET_KEYS.aiApiKey) ?? "";

/**
 * The user-configured endpoint. A stored record is used as it is (with the key from the secret store);
 * one from an older version that still holds its key has the key moved to the secret store first.
 */
export function getExternalModelConfig(): ExternalModelConfig {
  const raw = read(AI_SETTING_KEYS.external);
  let stored: Record<string, unknown> | null = null;
  try {
    const parsed: unknown = raw ? JSON.parse(raw) : null;
    if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) stored = parsed as Record<string, unknown>;
  } catch {
    stored = null;
  }
  if (!stored) return { baseUrl: "", apiKey: apiKey(), model: DEFAULT_EXTERNAL_MODEL };
  if ("apiKey" in stored) {
    const { apiKey: legacy, ...rest } = stored;
    if (typeof legacy === "string" && legacy.trim() !== "") void setSecret(SECRET_KEYS.aiApiKey, legacy);
    write(AI_SETTING_KEYS.external, JSON.stringify(rest));
    stored = rest;
  }
  return { ...(stored as Omit<ExternalModelConfig, "apiKey">), apiKey: apiKey() };
}
