export { createExternalModelClient, type ExternalClientOptions, type ExternalEngine } from "./client";
export { EXTERNAL_LIMITS, statusMessage } from "./messages";
export { SseDecoder, type SseFrame } from "./sse";
