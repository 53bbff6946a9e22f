// The choices the settings drawer and the phone chrome offer, and which drawer sections a book shows.
import type { ControlOption } from "./AppearanceControls";

export const FONT_OPTIONS: ControlOption<string>[] = [
  { v: "Source Han Serif SC, Noto Serif CJK SC, Songti SC, SimSun, 宋体, serif", label: "宋体" },
  { v: "FangSong, 仿宋, STFangsong, 'Fangsong SC', serif", label: "仿宋" },
  { v: "KaiTi, 楷体, STKaiti, 'Kaiti SC', BiauKai, serif", label: "楷体" },
  { v: "'PingFang SC', 'Microsoft YaHei', '微软雅黑', sans-serif", label: "黑体" },
  { v: "DengXian, 等线, sans-serif", label: "等线" },
  { v: "'Cascadia Code', Consolas, monospace", label: "等宽" },
];

export const THEME_SWATCHES: ControlOption<string>[] = [
  { v: "default", label: "纯黑", color: "#000000" },
  { v: "parchment", label: "羊皮纸", color: "#F5F5DC" },
  { v: "beansGreen", label: "豆沙绿", color: "#C7EDCC" },
  { v: "midnight", label: "极夜灰", color: "#1A1B26" },
  { v: "eink", label: "水墨屏", color: "#EBEBE6" },
];

export const BG_SWATCHES: ControlOption<"black" | "eink">[] = [
  { v: "black", label: "黑", color: "#0b0b0d" },
  { v: "eink", label: "水墨屏", color: "#e7e7e0" },
];

export const FLIP_MODES: ControlOption<string>[] = [
  { v: "curl", label: "仿真卷页" },
  { v: "slide", label: "滑动" },
  { v: "fade", label: "淡入" },
];

export const FLIP_DIRECTIONS: ControlOption<"h" | "v">[] = [
  { v: "h", label: "左右" },
  { v: "v", label: "上下" },
];

export const ENCODINGS: ControlOption<string>[] = [
  { v: "auto", label: "自动" },
  { v: "utf-8", label: "UTF-8" },
  { v: "utf-16le", label: "UTF-16LE" },
  { v: "utf-16be", label: "UTF-16BE" },
  { v: "gbk", label: "GBK" },
  { v: "big5", label: "Big5" },
];

export interface DrawerSections {
  /** "漫画模式" and "阅读方向", the comic hint. */
  comic: boolean;
  /** "PDF 模式", "深色适配", the PDF hint. */
  pdfPages: boolean;
  /** "单双页", the type sliders, the page-turn speed and the font pills. */
  text: boolean;
  /** "文本编码". */
  encoding: boolean;
}

/** Which sections a book shows: comics and PDF pages have fixed pages; a PDF in text mode is text. */
export function drawerSections(format: string, pageSettings: "pdf" | "comic" | undefined, textMode: boolean): DrawerSections {
  const comic = pageSettings === "comic";
  const pdfPages = pageSettings === "pdf" && !textMode;
  return { comic, pdfPages, text: !comic && !pdfPages, encoding: format === "txt" || format === "md" };
}
