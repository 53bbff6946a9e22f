export { scrub, scrubMeta, scrubText } from "./scrub";
export {
  isTelemetryEnabled,
  setTelemetryEnabled,
  logEvent,
  listTelemetry,
  droppedTelemetryCount,
  clearTelemetry,
  retryTelemetry,
  buildDiagnostics,
  logImportFailure,
  logRenderFailure,
  detectOs,
} from "./telemetry";
export type { TelemetryEntry, TelemetryInput, TelemetryKind, TelemetryOs } from "./telemetry";
export { installCrashHooks } from "./crashHooks";
