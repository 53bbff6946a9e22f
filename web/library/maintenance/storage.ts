// How much of the browser's storage the page uses, and the warning shown before the quota is reached.
// Where the engine has no estimate (the desktop web view) usage and quota are unknown, never empty or full.

export interface StorageEstimate {
  usage: number;
  quota: number;
  ratio: number;
  estimated: boolean;
}

export interface StorageWarning {
  warn: boolean;
  text: string;
  usage: StorageEstimate;
}

const WARN_RATIO = 0.8;
const positive = (n: unknown): n is number => typeof n === "number" && Number.isFinite(n) && n > 0;

export async function estimateStorage(): Promise<StorageEstimate> {
  const unknown: StorageEstimate = { usage: 0, quota: 0, ratio: 0, estimated: true };
  try {
    const est = await globalThis.navigator?.storage?.estimate?.();
    if (!est) return unknown;
    const usage = positive(est.usage) ? est.usage : 0;
    if (!positive(est.quota)) return { ...unknown, usage };
    return { usage, quota: est.quota, ratio: usage / est.quota, estimated: false };
  } catch {
    return unknown;
  }
}

/** "未知大小", "1023 B", "1.5 KB", "20 MB": one decimal below 10, none from 10 on; GB is the largest unit. */
export function formatBytes(n: number): string {
  if (typeof n !== "number" || !Number.isFinite(n) || n < 0) return "未知大小";
  if (n < 1024) return `${n} B`;
  const units = ["KB", "MB", "GB"];
  let value = n / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value >= 10 ? Math.round(value) : value.toFixed(1)} ${units[unit]}`;
}

export async function storageWarning(): Promise<StorageWarning> {
  const usage = await estimateStorage();
  if (usage.estimated) {
    return {
      warn: false,
      text: `本地数据已占用约 ${formatBytes(usage.usage)}。浏览器未提供存储配额信息，无法判断是否接近上限。`,
      usage,
    };
  }
  const percent = Math.round(usage.ratio * 100);
  return {
    warn: usage.ratio >= WARN_RATIO,
    text:
      `本地数据已占用 ${formatBytes(usage.usage)} / ${formatBytes(usage.quota)}（${percent}%）。` +
      "接近上限时新书可能导入失败或无法保存进度，建议清理无效数据。",
    usage,
  };
}

// The library and the neighbouring services know these by their own names.
export { storageWarning as checkStorageWarning, formatBytes as formatSize };
