// Asking the ready model: plainly, streaming, or for JSON with one repair request.
import { hasJsonValue } from "./json";
import { aiReadiness, getAiEngine } from "./readiness";
import { NoModelError, type AiEngine } from "./types";

export const ASK_MESSAGES = {
  noEngine: "联网模型不可用（配置异常，请重新保存 API 设置）",
  repairSystem: "你是 JSON 修复器。把用户给的内容整理成合法 JSON，只输出 JSON 本身，不要解释、不要 markdown 围栏。",
  notJson: (label: string) => `${label}：模型两次都没有返回合法 JSON（建议换用更听话的模型，如 gpt-4o-mini / GLM-4）`,
} as const;

function readyEngine(): AiEngine {
  const r = aiReadiness();
  if (!r.ready) throw new NoModelError(r.reason);
  const engine = getAiEngine();
  if (!engine || (!engine.askStream && !engine.ask)) throw new NoModelError(ASK_MESSAGES.noEngine);
  return engine;
}

export async function askModel(system: string, user: string): Promise<string> {
  const engine = readyEngine();
  console.info(`[AI] ask → system ${system.length} chars / user ${user.length} chars`);
  if (engine.askStream) return engine.askStream(system, user, () => {});
  return engine.ask!(system, user);
}

export async function askModelStream(system: string, user: string, onDelta: (piece: string) => void): Promise<string> {
  const engine = readyEngine();
  if (engine.askStream) return engine.askStream(system, user, onDelta);
  const answer = await engine.ask!(system, user);
  onDelta(answer);
  return answer;
}

/** An answer that holds valid JSON (the text; parse it with `extractJson`). */
export async function askJson(system: string, user: string, label: string): Promise<string> {
  const first = await askModel(system, user);
  if (hasJsonValue(first)) return first;
  console.warn(`[AI] ${label}：首次返回不是合法 JSON，重试修复…`, first.slice(0, 200));
  const repairUser = `要求的结构说明：\n${system.slice(0, 1200)}\n\n需要修复的内容：\n${first.slice(0, 8000)}`;
  const second = await askModel(ASK_MESSAGES.repairSystem, repairUser);
  if (hasJsonValue(second)) return second;
  throw new Error(ASK_MESSAGES.notJson(label));
}
