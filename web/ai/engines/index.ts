export { askJson, askModel, askModelStream } from "./ask";
export { CLOUD_AI_ENGINE } from "./cloud";
export { runAiJob, reportAiProgress, subscribeAiBusy } from "./busy";
export { extractJson } from "./json";
export { aiReadiness, getAiEngine, getAiEngineOrLocal, READINESS_REASONS } from "./readiness";
export { ackPrivacy, AI_SETTING_KEYS, getExternalModelConfig, isAiEnabled, isOfflineAi, isPrivacyAcked, setAiEnabled } from "./settings";
export { NoModelError, type AiBusyState, type AiEngine, type AiProgress, type AiReadiness, type ExternalModelConfig } from "./types";
export { useAuthVersion } from "./useAuthVersion";
