// What the checks read from a text besides the lexicon: its title line, its size and hashtags, traces of
// machine-written prose, an AI disclosure, and contact details.

/** Key shown to the user; what it finds. */
export const AI_TRACE_PATTERNS: readonly (readonly [string, RegExp])[] = [
  ["在当今社会", /在当今(?:社会|这个|世界)/],
  ["随着…的发展", /随着[^。\r\n]{0,12}?(?:发展|进步|普及|提升)/],
  ["快节奏的时代", /快节奏的(?:时代|社会|生活)/],
  ["不可否认", /不可否认|毋庸置疑|众所周知|毫无疑问/],
  ["综上所述", /综上所述|总而言之|总的来说/],
  ["值得注意的是", /值得注意的是|需要指出的是|值得一提的是/],
  ["让我们…", /让我们(?:一起|共同|来)/],
  ["希望对你有所帮助", /希望对[你您](?:有所)?帮助|希望(?:能)?帮到你/],
  ["以上就是", /以上就是|以上内容就是|以上内容仅供/],
  ["在这个过程中", /在这个过程中/],
  ["赋能/抓手/闭环", /赋能|抓手|形成闭环|打通链路/],
];
const STEP_WORDS_KEY = "首先/其次/最后";

/** The keys of the trace patterns found, in table order. */
export function aiTraces(text: string): string[] {
  const keys = AI_TRACE_PATTERNS.filter(([, re]) => re.test(text)).map(([key]) => key);
  if (text.includes("首先") && text.includes("其次") && text.includes("最后")) keys.push(STEP_WORDS_KEY);
  return keys;
}

const DISCLOSURE = [
  /(?:^|[^a-z0-9_])aigc(?![a-z0-9_])/i,
  /ai\s*(?:生成|辅助|创作|整理|润色|配图|绘图|配音|改写|合成|参与)/i,
  /人工智能(?:生成|合成)/,
  /由\s*ai/i,
];

export const hasAiDisclosure = (text: string) => DISCLOSURE.some((re) => re.test(text));

export type ContactKind = "手机号" | "邮箱" | "微信号";

const CONTACTS: [ContactKind, RegExp][] = [
  ["手机号", /(?<!\d)1[3-9]\d{9}(?!\d)/],
  ["邮箱", /[A-Za-z0-9_.+-]{2,}@[A-Za-z0-9_-]{2,}\.[A-Za-z0-9_.]{2,}/],
  ["微信号", /(?:微信|vx|VX|Vx|v信|威信|薇信)\s*[:：]?\s*[A-Za-z][A-Za-z0-9_-]{5,19}/],
];

/** The kinds of contact details in the text, in the order 手机号, 邮箱, 微信号. */
export const contactKinds = (text: string): ContactKind[] => CONTACTS.filter(([, re]) => re.test(text)).map(([kind]) => kind);

const LEADING_DECOR = /^(?:\s|📚|✍\uFE0F?|💭|❤\uFE0F?)+/u;

/** The first line with text, without leading whitespace and the usual leading emoji. */
export function titleLine(text: string): string {
  const line = text.split(/\r?\n/).find((l) => l.trim() !== "");
  return line ? line.trim().replace(LEADING_DECOR, "") : "";
}

/** Characters counted as the user sees them (an emoji or a rare ideograph is one). */
export const charLength = (s: string) => Array.from(s).length;

export const nonSpaceChars = (text: string) => charLength(text.replace(/\s+/g, ""));

export const hashtagCount = (text: string) => (text.match(/#[^\s#]+/g) ?? []).length;
