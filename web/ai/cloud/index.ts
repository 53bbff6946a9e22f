export { cloudChat, cloudPolish, newPolishRunId, type ChatOptions, type PolishMode } from "./chat";
export { CLOUD_LIMITS, CLOUD_MSG } from "./messages";
