export { createExternalModelClient, type ExternalClientOptions } from "./client";
export { EXTERNAL_LIMITS, statusMessage } from "./messages";
