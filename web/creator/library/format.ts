// The asset library's small display rules: ages, body snippets, platform badge colours, the booklist's height.

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** "{m} 分钟前" under an hour (at least 1), "{h} 小时前" under a day, else "{d} 天前"; all rounded. */
export function relativeTime(at: number, now = Date.now()): string {
  const age = now - at;
  if (age < HOUR) return `${Math.max(1, Math.round(age / MINUTE))} 分钟前`;
  if (age < DAY) return `${Math.round(age / HOUR)} 小时前`;
  return `${Math.round(age / DAY)} 天前`;
}

const SNIPPET_CHARS = 72;

/** A body without Markdown marks, white space collapsed, cut to 72 characters and "…". */
export function snippet(body: string): string {
  const text = String(body ?? "")
    .replace(/^#{1,6}\s/gm, "")
    .replace(/^>/gm, "")
    .replace(/[*_`~]/g, "")
    .replace(/\s+/g, " ")
    .trim();
  return text.length > SNIPPET_CHARS ? text.slice(0, SNIPPET_CHARS) + "…" : text;
}

const PLATFORM_COLOURS: Record<string, string> = {
  xiaohongshu: "#ff2442",
  wechat: "#07c160",
  zhihu: "#0084ff",
  weibo: "#e6162d",
  douyin: "#fe2c55",
  toutiao: "#ed6a2c",
  jianshu: "#d35400",
  douban: "#2e963f",
};

/** The badge background of a platform; grey for any other. */
export function platformColour(platform: string): string {
  return Object.hasOwn(PLATFORM_COLOURS, platform) ? PLATFORM_COLOURS[platform] : "#888";
}

/** Rows of the booklist's text area: about 28 characters a row, between 8 and 20. */
export function booklistRows(text: string): number {
  return Math.min(20, Math.max(8, Math.ceil(text.length / 28)));
}
