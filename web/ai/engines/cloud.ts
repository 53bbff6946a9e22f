// The cloud service as an engine: every request goes through the cloud chat endpoint.
import { cloudChat } from "../cloud";
import type { AiEngine } from "./types";

export const CLOUD_SUMMARY_SYSTEM = "你是严谨的中文读书助手。用 3-5 句话概括下面的内容，只讲要点，不要复述原文。";
const SUMMARY_INPUT_CHARS = 20_000;

export const CLOUD_AI_ENGINE: AiEngine = {
  name: "Quillmar 云端",
  local: false,
  ask: (system, user) => cloudChat(system, user),
  askStream: (system, user, onDelta) => cloudChat(system, user, onDelta),
  summarize: (text) => cloudChat(CLOUD_SUMMARY_SYSTEM, text.slice(0, SUMMARY_INPUT_CHARS)),
};
