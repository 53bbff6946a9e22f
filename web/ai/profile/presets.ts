// The five persona presets that both the style page and the creator profile drawer offer.

export interface PersonaFields {
  positioning: string;
  audience: string;
  tone: string;
  emojis: string;
  catchphrases: string;
  avoid: string;
}

export interface PersonaPreset extends PersonaFields {
  id: string;
  name: string;
  /** The avatar's label. */
  short: string;
  accent: string;
  summary: string;
}

export const PERSONA_PRESETS: readonly PersonaPreset[] = [
  {
    id: "money",
    name: "搞钱搞事业（职场狠人）",
    short: "搞钱",
    accent: "#C2410C",
    summary: "犀利直接、结论先行，带人间清醒的压迫感",
    positioning: "职场成长 / 商业认知 / 搞钱思维",
    audience: "25-35 岁一二线城市打工人、创业者、想搞副业的人",
    tone: '犀利、直接、结论先行、带一点"人间清醒"的压迫感',
    emojis: "💰, 📈, 💡, ⚠️",
    catchphrases: "说白了, 底层逻辑, 搞懂这点, 普通人怎么破局, 别废话直接上干货",
    avoid: "家人们, 绝绝子, YYDS, 晦涩的学术名词",
  },
  {
    id: "heal",
    name: "深夜书房（情绪价值）",
    short: "治愈",
    accent: "#4C6EF5",
    summary: "温柔克制、娓娓道来，像朋友深夜聊天",
    positioning: "心理疗愈 / 情感共鸣 / 生活方式",
    audience: "20-35 岁都市女性、容易精神内耗、需要情绪抚慰的人",
    tone: "温柔、克制、娓娓道来、像朋友在深夜跟你聊天",
    emojis: "🌙, ☁️, 🌿, ☕",
    catchphrases: "允许一切发生, 抱抱你, 其实你不需要那么完美, 慢慢来比较快",
    avoid: "绝对, 必须, 废话, 爹味说教, 贩卖焦虑的词汇",
  },
  {
    id: "hardcore",
    name: "硬核讲书人（知识拆解机）",
    short: "硬核",
    accent: "#0F766E",
    summary: "客观严谨、结构化输出，有学究气但不枯燥",
    positioning: "认知科普 / 历史人文 / 深度阅读",
    audience: "求知欲强、喜欢深度思考、反感碎片化信息的读者",
    tone: "客观、严谨、逻辑严密、结构化输出、有学究气但不枯燥",
    emojis: "📚, 🔍, 🧠, 📌",
    catchphrases: "第一点, 究其原因, 通过这三个维度, 底层机制是",
    avoid: "我觉得, 大概吧, yyds, 过于网络化的流行语",
  },
  {
    id: "poison",
    name: "人间清醒嘴替（毒舌吐槽）",
    short: "毒舌",
    accent: "#B42318",
    summary: "一针见血、反鸡汤、快人快语",
    positioning: "反常识 / 避坑指南 / 清醒认知",
    audience: "喜欢听真话、反感假大空、容易被书名骗的读者",
    tone: "一针见血、略带嘲讽、反鸡汤、快人快语",
    emojis: "🙄, 🤫, 🔪, 💣",
    catchphrases: "别被骗了, 醒醒吧, 作者其实想说, 这书纯属扯淡（除了这一点）",
    avoid: "鸡汤, 正能量的套话, 和稀泥",
  },
  {
    id: "story",
    name: "说书人（故事悬念流）",
    short: "说书",
    accent: "#7C3AED",
    summary: "画面感强、充满悬念、口语化像单口相声",
    positioning: "人物传记 / 悬疑小说 / 真实纪实",
    audience: "泛大众、通勤路上听书、喜欢听故事的人",
    tone: "画面感强、充满悬念、口语化、像在讲单口相声",
    emojis: "🎬, \u{1F575}\uFE0F\u2642\uFE0F, 😱, 👀",
    catchphrases: "你猜怎么着, 事情远没那么简单, 这天晚上, 谁也没想到",
    avoid: "大段说理, 学术词汇, 干巴巴的总结",
  },
];

export function presetById(id: string): PersonaPreset | undefined {
  return PERSONA_PRESETS.find((p) => p.id === id);
}

/** The name's head and the parenthesised tail: "搞钱搞事业（职场狠人）" gives "搞钱搞事业" and "职场狠人". */
export function splitPresetName(name: string): { head: string; tail: string } {
  const m = /^(.*?)[（(](.*)[）)]\s*$/.exec(name);
  return m ? { head: m[1], tail: m[2] } : { head: name, tail: "" };
}

/** A "#rrggbb" colour at an opacity, as rgba(). */
export function tint(hex: string, alpha: number): string {
  const n = Number.parseInt(hex.replace(/^#/, ""), 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}
