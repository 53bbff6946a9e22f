// One piece of the map path: the request for its points and the tolerant reading of the answer.
import { isDict, pickField, TERM_KEYS } from "../fields";
import type { PieceOutline } from "./draft";
import { MINDMAP_LIMITS, PIECE_TEXT_LIMIT } from "./limits";
import type { MapPiece } from "./pieces";

export const MAP_SYSTEM_PROMPT = [
  "你是专业的拆书专家，负责把一段书籍原文拆解成结构化要点。",
  "只使用给出的原文，不引入任何外部知识，不编造，不推测。",
  `严格只输出一个 JSON 对象，不要任何解释，全部内容控制在 ${MINDMAP_LIMITS.MAP_OUTPUT_TOKEN_LIMIT} tokens 以内。`,
].join("\n");

export function mapUserPrompt(piece: MapPiece): string {
  return [
    `【文本来源】${piece.title || "未知章节"}`,
    "",
    `【文本内容】\n${piece.text.slice(0, PIECE_TEXT_LIMIT)}`,
    "",
    "请按以下 JSON 结构回答：",
    '{"coreArguments": ["核心论点1", "核心论点2"], "keyConcepts": ["关键概念1", "关键概念2"], "importantCases": ["重要案例1"]}',
    "要求：",
    "- coreArguments：具体的论点，说清主张，不要空泛的主题词；",
    "- keyConcepts：使用原文自己的专业术语；",
    "- importantCases：写明人物、事件和结论。",
  ].join("\n");
}

export type MapAnswer = Pick<PieceOutline, "coreArguments" | "keyConcepts" | "importantCases">;

const LIST_KEYS = ["coreArguments", "keyConcepts", "importantCases"] as const;

function itemText(item: unknown): string {
  if (typeof item === "string") return item.trim();
  if (typeof item === "number") return String(item);
  return isDict(item) ? pickField(item, TERM_KEYS) : "";
}

/** The three lists of an answer that parses as JSON; null when it does not. */
function parsedLists(text: string): MapAnswer | null {
  const start = text.indexOf("{");
  const end = text.lastIndexOf("}");
  if (start < 0 || end <= start) return null;
  let value: unknown;
  try {
    value = JSON.parse(text.slice(start, end + 1));
  } catch {
    return null;
  }
  const obj = isDict(value) ? value : {};
  const list = (key: string) => (Array.isArray(obj[key]) ? (obj[key] as unknown[]).map(itemText).filter(Boolean) : []);
  return { coreArguments: list("coreArguments"), keyConcepts: list("keyConcepts"), importantCases: list("importantCases") };
}

/** The lists found by their keys in text that is not valid JSON. */
function scannedLists(text: string): MapAnswer {
  const list = (key: string) => {
    const m = new RegExp(`"${key}"\\s*:\\s*\\[([^\\]]*)\\]`).exec(text);
    if (!m) return [];
    return m[1]
      .split(",")
      .map((s) => s.replace(/["'“”‘’]/g, "").replace(/\s+/g, ""))
      .filter((s) => s.length > 1);
  };
  return { coreArguments: list("coreArguments"), keyConcepts: list("keyConcepts"), importantCases: list("importantCases") };
}

export function parseMapAnswer(answer: string): MapAnswer {
  if (!answer.trim()) throw new Error("模型返回了空内容");
  const text = answer.replace(/```(?:json)?/gi, "");
  const lists = parsedLists(text) ?? scannedLists(text);
  if (LIST_KEYS.every((k) => lists[k].length === 0)) throw new Error("无法解析模型返回的结构");
  return lists;
}
