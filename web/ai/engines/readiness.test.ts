// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { __resetSecrets, getSecret, SECRET_KEYS, setSecret } from "../../host/secrets";
import { LOCAL_AI_ENGINE } from "../local/engine";
import { aiReadiness, getAiEngine, getAiEngineOrLocal, READINESS_REASONS as R } from "./readiness";
import { AI_SETTING_KEYS, getExternalModelConfig } from "./settings";

interface Setup {
  signedIn?: boolean;
  enabled?: boolean;
  offline?: boolean;
  acked?: boolean;
  baseUrl?: string;
  apiKey?: string;
}

function setup(s: Setup): void {
  if (s.signedIn) void setSecret(SECRET_KEYS.syncToken, "tok-1");
  if (s.enabled) localStorage.setItem(AI_SETTING_KEYS.enabled, "1");
  if (s.offline) localStorage.setItem(AI_SETTING_KEYS.offline, "1");
  if (s.acked) localStorage.setItem(AI_SETTING_KEYS.privacyAck, "1");
  if (s.baseUrl !== undefined) localStorage.setItem(AI_SETTING_KEYS.external, JSON.stringify({ baseUrl: s.baseUrl, model: "" }));
  if (s.apiKey !== undefined) void setSecret(SECRET_KEYS.aiApiKey, s.apiKey);
}

const configured = { enabled: true, baseUrl: "http://127.0.0.1:9/v1", apiKey: "sk-test" };

beforeEach(() => {
  __resetSecrets();
  localStorage.clear();
});
afterEach(() => localStorage.clear());

describe("AI readiness", () => {
  it.each<[string, Setup, string, string | null]>([
    // name, settings, readiness ("cloud" / "external" / reason), engine with local fallback
    ["signed in wins over offline mode and the switch off", { signedIn: true, offline: true }, "cloud", "Quillmar 云端"],
    ["signed out with the switch off", { ...configured, enabled: false, acked: true }, R.switchOff, null],
    ["offline mode", { ...configured, offline: true, acked: true }, R.offline, "本地离线"],
    ["a base address of spaces only", { ...configured, baseUrl: "   ", acked: true }, R.noBaseUrl, "本地离线"],
    ["nothing stored at all", { enabled: true }, R.noBaseUrl, "本地离线"],
    ["a blank key", { ...configured, apiKey: " ", acked: true }, R.noApiKey, "本地离线"],
    ["no privacy acknowledgement", configured, R.noPrivacyAck, "本地离线"],
    ["configured and acknowledged", { ...configured, acked: true }, "external", "外部模型"],
  ])("%s", (_name, s, want, fallback) => {
    setup(s);
    const r = aiReadiness();
    expect(r.ready ? r.via : r.reason).toBe(want);
    expect(getAiEngine()?.name ?? null).toBe({ cloud: "Quillmar 云端", external: "外部模型" }[want] ?? null);
    const engine = getAiEngineOrLocal();
    expect(engine === null ? null : engine === LOCAL_AI_ENGINE ? "本地离线" : engine.name).toBe(fallback);
  });

  it("reads a corrupt or wrongly typed record as the defaults and never throws", () => {
    localStorage.setItem(AI_SETTING_KEYS.external, "{not json");
    expect(getExternalModelConfig()).toEqual({ baseUrl: "", apiKey: "", model: "gpt-4o-mini" });
    localStorage.setItem(AI_SETTING_KEYS.external, JSON.stringify({ baseUrl: 42 }));
    localStorage.setItem(AI_SETTING_KEYS.enabled, "1");
    expect(aiReadiness()).toEqual({ ready: false, reason: R.noBaseUrl });
  });

  it("moves an API key found in the stored record into the secret store, and the key still works", () => {
    localStorage.setItem(AI_SETTING_KEYS.external, JSON.stringify({ baseUrl: "http://h/v1", apiKey: "sk-old", model: "m" }));
    setup({ enabled: true, acked: true });
    expect(getExternalModelConfig()).toEqual({ baseUrl: "http://h/v1", apiKey: "sk-old", model: "m" });
    expect(JSON.parse(localStorage.getItem(AI_SETTING_KEYS.external)!)).toEqual({ baseUrl: "http://h/v1", model: "m" });
    expect(getSecret(SECRET_KEYS.aiApiKey)).toBe("sk-old");
    expect(aiReadiness()).toEqual({ ready: true, via: "external" });
  });
});
