// The share cards' tables: sizes, colour themes, font choices and stacks, and the render options.

export const CARD_SIZES = {
  "3:4": { w: 1242, h: 1660 },
  "1:1": { w: 1080, h: 1080 },
} as const;

export type CardRatio = keyof typeof CARD_SIZES;

export interface CardTheme {
  bg: string;
  /** a second background colour makes the background a 135° gradient */
  bg2?: string;
  fg: string;
  dim: string;
  rule: string;
  accent: string;
  texture?: "dots" | "rings";
}

export const CARD_THEMES = {
  ink: { bg: "#F7F4EC", fg: "#1F1B16", dim: "#8A7F70", rule: "#DCD4C6", accent: "#8B6F47" },
  paper: { bg: "#F1E7D3", fg: "#3B2F22", dim: "#8C7A5E", rule: "#D8C9AE", accent: "#9A5B1E" },
  night: { bg: "#14161A", fg: "#EDE9E1", dim: "#8B8B86", rule: "#2A2D33", accent: "#C9A227" },
  peach: { bg: "#FFE3EC", bg2: "#FFC9D6", fg: "#1D1D1F", dim: "#A25567", rule: "#F3B6C4", accent: "#C0436A", texture: "dots" },
  lavender: { bg: "#ECE4FA", bg2: "#D7C6F0", fg: "#1D1D1F", dim: "#6B5E8E", rule: "#CBBCE6", accent: "#5F3FAE", texture: "dots" },
  mint: { bg: "#DFF6EC", bg2: "#C2E9D6", fg: "#1D1D1F", dim: "#4C8069", rule: "#AEDBC8", accent: "#1B845F", texture: "dots" },
  sunset: { bg: "#FFE6CC", bg2: "#FFC6A0", fg: "#1D1D1F", dim: "#966C45", rule: "#F2C8A0", accent: "#C3652A", texture: "rings" },
  sky: { bg: "#E0EDFF", bg2: "#C4DCF6", fg: "#1D1D1F", dim: "#527199", rule: "#B9D0EE", accent: "#2C60B0", texture: "dots" },
  cream: { bg: "#FBF3E2", bg2: "#F2E3C6", fg: "#1D1D1F", dim: "#87734A", rule: "#E4D3AC", accent: "#96691C", texture: "rings" },
  rose: { bg: "#FBE3E0", bg2: "#F4C4BE", fg: "#1D1D1F", dim: "#9A5F58", rule: "#F0C2BC", accent: "#B4423A", texture: "rings" },
} satisfies Record<string, CardTheme>;

export type CardThemeKey = keyof typeof CARD_THEMES;

const THEME_LABELS: Record<CardThemeKey, string> = {
  ink: "墨白",
  paper: "纸黄",
  night: "夜色",
  peach: "蜜桃",
  lavender: "暮紫",
  mint: "薄荷",
  sunset: "晚霞",
  sky: "天青",
  cream: "奶油",
  rose: "胭脂",
};

export const CARD_THEME_CHOICES = (Object.keys(CARD_THEMES) as CardThemeKey[]).map((key) => {
  const t: CardTheme = CARD_THEMES[key];
  return { key, label: THEME_LABELS[key], swatch: t.bg2 ? `linear-gradient(135deg,${t.bg},${t.bg2})` : t.bg };
});

export const CARD_FONT_CHOICES = [
  { key: "serif", label: "宋体" },
  { key: "sans", label: "黑体" },
  { key: "round", label: "圆体" },
] as const;

export type CardFontKey = (typeof CARD_FONT_CHOICES)[number]["key"];

const EMOJI = '"Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Segoe UI Symbol"';

export const CARD_FONT_STACKS = {
  serif: `"Source Han Serif SC", "Noto Serif CJK SC", "Songti SC", "Noto Serif SC", ${EMOJI}, serif`,
  sans: `"PingFang SC", "Microsoft YaHei", "Noto Sans CJK SC", "Hiragino Sans GB", ${EMOJI}, sans-serif`,
  round: `"YuanTi SC", "Yuanti SC", "Hiragino Sans GB", "PingFang SC", "Microsoft YaHei", ${EMOJI}, sans-serif`,
  heavySans: `"Microsoft YaHei", "PingFang SC", "Source Han Sans SC", "Noto Sans CJK SC", ${EMOJI}, sans-serif`,
} as const;

export const LATIN_CARD_FONT = 'Inter, "Segoe UI", "Helvetica Neue", Helvetica, Arial, sans-serif';

/** The quote and meta font families of a card font key (serif quotes with sans meta by default). */
export function cardFontPair(key?: string): { quote: string; meta: string } {
  if (key === "sans") return { quote: CARD_FONT_STACKS.sans, meta: CARD_FONT_STACKS.sans };
  if (key === "round") return { quote: CARD_FONT_STACKS.round, meta: CARD_FONT_STACKS.round };
  return { quote: CARD_FONT_STACKS.serif, meta: CARD_FONT_STACKS.sans };
}

export const CARD_LINE_HEIGHT = 1.7;

export const lineHeightOf = (size: number) => Math.round(size * CARD_LINE_HEIGHT);

export type QuoteLayout = "classic" | "minimal" | "magazine" | "cover";

/** The quote-card layouts offered to choose from (the cover layout has its own button). */
export const CARD_LAYOUT_CHOICES = [
  { key: "classic", label: "经典" },
  { key: "minimal", label: "极简" },
  { key: "magazine", label: "杂志" },
] as const;

export const CARD_RATIO_CHOICES = [
  { key: "3:4", label: "3:4 首图" },
  { key: "1:1", label: "1:1 内页" },
] as const;

export interface CardRenderOptions {
  ratio?: string;
  theme?: string;
  layout?: string;
  font?: string;
  /** signature text */
  brand?: string;
  /** link encoded as a QR code */
  qr?: string;
  /** diagonal watermark text */
  watermark?: string;
  /** small top-right text */
  pageMark?: string;
}

export const ratioOf = (ratio?: string): CardRatio => (ratio && ratio in CARD_SIZES ? (ratio as CardRatio) : "3:4");

export const themeOf = (key?: string): CardTheme => (key && key in CARD_THEMES ? CARD_THEMES[key as CardThemeKey] : CARD_THEMES.ink);

export const CARD_MESSAGES = {
  noCanvas: "当前环境不支持 Canvas",
  pngFailed: "图片导出失败",
  longImageFailed: "长图导出失败",
  qrTooSmall: "链接过长，二维码可能无法识别",
} as const;
