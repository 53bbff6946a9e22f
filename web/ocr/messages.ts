// The OCR texts the user reads, the storage keys and the limits, in one place.

/** Books of more pages than this ask before OCR starts. */
export const LONG_JOB_PAGES = 50;
/** The estimate of the long-job question: seconds of OCR per page. */
export const SECONDS_PER_PAGE = 75;

export function longJobQuestion(pages: number): string {
  const hours = Math.max(0.1, (pages * SECONDS_PER_PAGE) / 3600).toFixed(1);
  return `这是一本 ${pages} 页的扫描书，全书识别预计需要 ${hours} 小时，建议挂机运行，识别结果将自动保存。是否现在开始？`;
}

export const failedPagesText = (n: number) => `${n} 页识别失败`;

/** Local-storage key of a book's scanned flag ("1" scanned, "0" not). */
export const scanFlagKey = (bookId: string) => `qm.scan.${bookId}`;
/** "1": the user closed the install guide that the reader opened by itself. */
export const GUIDE_DISMISSED_KEY = "qm.ocr.guide.dismissed";

/** Fewer characters than this on the sampled pages, with a picture, make a scan. */
export const SCAN_TEXT_CHARS = 20;
/** How many first pages the scan check samples. */
export const SCAN_SAMPLE_PAGES = 2;

export const BADGE = {
  muted: "扫描版",
  mutedTitle: "浏览器版没有本地 OCR 运行时，请使用桌面客户端",
  done: "扫描版 · 已解析",
  doneTitle: "已注入不可见文字层：可搜索、可拖选、可划线",
  busy: (page: number, total: number) => `解析中 ${page}/${total}`,
  stageLoading: " · 加载模型",
  stageStarting: " · 启动中",
  busyTitle: (percent: number) => `${percent}%（点此取消）`,
  warn: "扫描版 · 需 OCR 引擎",
  warnTitle: (reason: string) => `${reason}（点击查看安装指引）`,
  noEngine: "未安装 OCR 引擎",
  idle: "扫描版 · 未解析",
  retryTitle: (error: string) => `上次失败：${error}（点击重试）`,
  idleTitle: "点击解析文字层：解析后可搜索、拖选、划线",
};

export const TOAST = {
  fallbackName: "扫描件",
  running: (name: string) => `正在解析文字层 · ${name}`,
  runningLine: (page: number, total: number) => `第 ${page} / ${total} 页 · 文字识别中`,
  queued: (name: string) => `排队中 · ${name}`,
  queuedLine: (total: number) => `共 ${total} 页，等待前一个任务完成`,
  failed: (name: string) => `解析失败 · ${name}`,
  failedFallback: "可重试",
  failedLineMax: 90,
  cancel: "取消",
  retry: "重试",
};
