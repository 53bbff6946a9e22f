// The eight platforms every creator screen shares, in the order of every platform tab and selector: their
// names, icons, colours and limits, which prompt each is written with and how its reply is normalised.
import type { PoolQuote } from "../assets/types";
import { buildArticlePrompt } from "../prompts/article";
import { buildMicroPrompt } from "../prompts/micro";
import { buildNotePrompt } from "../prompts/note";
import { buildScriptPrompt } from "../prompts/script";
import { normalizeCopy } from "./normalize";
import type { Copy, CopyFormat, CopyRequest, Platform } from "./types";

/** A platform's fields, and the persona and style (when it replaces the caller's) its prompt is built with. */
type Row = Omit<Platform, "buildCopyPrompt" | "normalize"> & { persona: string; style?: string };

const BUILDERS: Record<CopyFormat, (req: CopyRequest) => string> = {
  note: buildNotePrompt,
  article: buildArticlePrompt,
  micro: buildMicroPrompt,
  script: buildScriptPrompt,
};

const ROWS: Row[] = [
  {
    id: "xiaohongshu", name: "小红书", iconName: "book", accent: "#ff2442", format: "note", titleMax: 20, bodyMax: 1000, card: true,
    defaultTags: ["读书笔记", "书摘", "阅读"], persona: "小红书爆款读书博主",
    hint: "图文笔记：标题 + 七段正文 + 话题标签，复制即发",
  },
  {
    id: "wechat", name: "公众号", iconName: "doc", accent: "#07c160", format: "article", titleMax: 30, bodyMax: 1500, card: false,
    defaultTags: ["读书", "书单", "认知"], persona: "公众号读书领域作者",
    style: "克制、有信息密度，引用原句增强可信度；少 emoji，多用分段与小标题。",
    hint: "Markdown 长文：标题层级 + 引用块 + 分节，粘贴即发",
  },
  {
    id: "zhihu", name: "知乎", iconName: "chat", accent: "#0084ff", format: "article", titleMax: 30, bodyMax: 2500, card: false,
    defaultTags: ["读书", "自我提升", "思考"], persona: "知乎高赞答主",
    style: "先破题再论证，逻辑清晰、敢给观点；可适度犀利，引用原句与数据。",
    hint: "回答 / 文章：先抛真问题，再用书里观点论证，有深度",
  },
  {
    id: "weibo", name: "微博", iconName: "globe", accent: "#e6162d", format: "micro", titleMax: 0, bodyMax: 220, card: true,
    defaultTags: ["读书", "书摘", "每日一书"], persona: "微博读书博主",
    hint: "短文：金句为主，≤200 字，适合转发互动",
  },
  {
    id: "douyin", name: "抖音", iconName: "film", accent: "#fe2c55", format: "script", titleMax: 20, bodyMax: 1200, card: true,
    defaultTags: ["读书", "知识", "干货"], persona: "抖音知识口播博主",
    hint: "口播脚本：含 [镜头] / 语气提示，照念就能拍",
  },
  {
    id: "toutiao", name: "头条", iconName: "layers", accent: "#ed6a2c", format: "article", titleMax: 30, bodyMax: 1800, card: false,
    defaultTags: ["读书", "涨知识", "书单"], persona: "头条号读书作者",
    style: "故事化 / 场景化开场，标题与开头抓人；论证后落到实用，少空话。",
    hint: "资讯风长文：故事化开场 + 干货，适合头条号",
  },
  {
    id: "jianshu", name: "简书", iconName: "pen", accent: "#d35400", format: "article", titleMax: 30, bodyMax: 2000, card: false,
    defaultTags: ["读书", "随笔", "成长"], persona: "简书作者",
    style: "平和、舒展、有文学感；适度抒情，引用原句，不急于下结论。",
    hint: "长文随笔：平和舒展，适合简书专题投稿",
  },
  {
    id: "douban", name: "豆瓣", iconName: "grid", accent: "#2e963f", format: "micro", titleMax: 0, bodyMax: 600, card: false,
    defaultTags: ["读书", "书评", "阅读"], persona: "豆瓣书评人（写书评短章，真诚、有个人体感，不煽情、不说教）",
    hint: "书评短章：真诚、有个人体感，适合豆瓣书评",
  },
];

function platformOf(row: Row): Platform {
  const { persona, style, ...fields } = row;
  const build = BUILDERS[row.format];
  const limits = row.format === "article" ? { id: row.id, bodyMax: row.bodyMax } : row.format === "micro" ? { bodyMax: row.bodyMax } : {};
  return {
    ...fields,
    buildCopyPrompt: (req: CopyRequest) => build({ ...req, persona, ...(style !== undefined ? { style } : {}), ...limits }),
    normalize: (reply: unknown, bookTitle: string, pool: PoolQuote[]): Copy =>
      normalizeCopy(reply, bookTitle, pool, row.titleMax, row.bodyMax, row.defaultTags),
  };
}

export const PLATFORMS: readonly Platform[] = ROWS.map(platformOf);

/** The row with that id; an empty or unknown id gives the first row (小红书). */
export function getPlatform(id: string | null | undefined): Platform {
  return PLATFORMS.find((p) => p.id === id) ?? PLATFORMS[0];
}

export function normalizeForPlatform(id: string | null | undefined, reply: unknown, bookTitle: string, pool: PoolQuote[]): Copy {
  return getPlatform(id).normalize(reply, bookTitle, pool);
}
