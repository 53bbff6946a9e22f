// The bookstore's texts.

export const MSG_DOWNLOAD_FAILED = "下载失败";
export const MSG_DOWNLOAD_TOO_LARGE = "文件超过 200 MB，无法导入。";
export const MSG_SEARCHING = "检索中…";
export const MSG_NO_RESULTS = "没有结果，换个关键词或分类试试";
export const MSG_TIMEOUT_REASON = "请求超时（网络不通或接口不可达）";
export const MSG_NO_FILE = "该书暂无直接下载源，可前往来源页在线阅读";
export const MSG_OPENED_PAGE = "已在新标签页打开下载页，下载后拖入书架即可";
export const TITLE_DOWNLOADS = "支持直接下载导入";
export const TITLE_LINKS_ONLY = "提供书目与在线阅读链接";
export const BTN_IMPORT = "下载并导入";
export const BTN_READ_ONLINE = "在线阅读";
export const BTN_IMPORTING = "导入中…";

/** The grid's error line for a failed catalogue load. */
export function searchFailedText(err: unknown): string {
  const text = err instanceof Error ? err.message || String(err) : String(err);
  const full = err instanceof Error ? `${err.name} ${text}` : text;
  const reason = /abort/i.test(full) ? MSG_TIMEOUT_REASON : text;
  return "检索失败：" + reason + "（可能离线或接口限流，稍后重试）";
}
