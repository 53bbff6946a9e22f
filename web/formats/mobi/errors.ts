// The MOBI/AZW3 loader's error and its messages. Callers branch on `kind`; the message is shown as it is.

export type MobiErrorKind = "not-mobi" | "corrupt" | "encrypted" | "unsupported";

export class MobiError extends Error {
  constructor(readonly kind: MobiErrorKind, message: string) {
    super(message);
    this.name = "MobiError";
  }
}

export const MOBI_MESSAGES = {
  noSignature: "不是 MOBI/AZW3 容器（缺少 BOOKMOBI 标识）。",
  noRecords: "这个文件的记录数是 0，容器已损坏。",
  tableOutOfRange: "记录表越界，文件可能被截断。",
  offsetOutOfRange: "记录偏移越界，文件可能被截断。",
  missingRecord: (i: number) => `记录 ${i} 不存在。`,
  shortRecord0: "记录 0 太短，不是有效的 MOBI 头。",
  noMobiHeader: "记录 0 里找不到 MOBI 标识，文件结构不受支持。",
  encrypted: "这个电子书带 DRM 保护（Kindle 商店购买的文件常有）。Quillmar 不解密受保护的文件，请改用无 DRM 的版本。",
  huffCdic: "这个文件用了 HUFF/CDIC 压缩（常见于较大的旧书）。请用 Calibre 转一版 MOBI/AZW3 再导入。",
  compression: (n: number) => `这个文件用了暂不支持的压缩方式（compression=${n}）。请用 Calibre 转一版再试。`,
  notMobiFile: "这个文件不是 MOBI/AZW3（缺少 BOOKMOBI 标识），请确认文件没有损坏或扩展名不对。",
  noText: "这个电子书解析不出正文内容（可能是空文件或结构不受支持的变体）。",
} as const;
