// Every text the import shows or throws, in one place (the refusals by a file's first bytes belong to the
// formats and are named here too).

export const MSG_UNSUPPORTED_FORMAT = (name: string) => "暂不支持该格式：" + name;
export const MSG_PATH_IMPORT_DESKTOP_ONLY = "当前运行环境不支持按路径导入（仅桌面端）";
export {
  COMIC_RAR as MSG_COMIC_RAR,
  COMIC_NOT_ZIP as MSG_COMIC_NOT_ZIP,
  EMPTY_FILE as MSG_EMPTY_FILE,
} from "../../formats/messages";
export const MSG_NOT_A_REGULAR_FILE = "不是普通文件（文件夹、管道或设备），无法作为书导入。";
export const MSG_TOO_LARGE = "文件超过 200 MB，无法导入。";
/** The one message after a batch that left files out: each file with its reason. */
export const MSG_BATCH_SKIPPED = (skipped: { name: string; reason: string }[]) =>
  "以下 " + skipped.length + " 个文件未导入：\n" + skipped.map((s) => "「" + s.name + "」" + s.reason).join("\n");
export const MSG_BATCH_NOTHING_SUPPORTED = "暂不支持该格式：支持 PDF / EPUB / TXT / MD / DOCX / HTML / CBZ / MOBI";
export const MSG_NOT_A_PACKAGE = (name: string) =>
  "「" + name + "」不是 Quillmar 的单书导出包（缺少 manifest.json）。\n若这是 EPUB 打包，请改用 .epub 格式导入。";
export const MSG_PACKAGE_IMPORT_UNAVAILABLE = (name: string) =>
  "「" + name + "」是 ZIP 压缩包：当前版本还不能导入 Quillmar 单书导出包。\n若这是 EPUB 打包，请改用 .epub 格式导入。";
export const MSG_DIALOG_FAILED = "打开文件对话框失败";

export type ImportStage = "reading" | "probing" | "writing" | "extracting" | "done";

export const STAGE_TEXT: Record<ImportStage, string> = {
  reading: "正在读取文件…",
  probing: "正在识别格式与元数据…",
  writing: "正在写入书架…",
  extracting: "正在提取封面与页数…",
  done: "完成",
};

export const BATCH_TEXT = (done: number, total: number) => "正在导入 " + done + "/" + total + " 本…";
export const BATCH_COUNTER = (index: number, total: number) => "（" + index + "/" + total + "）";

export type ImportErrorClass = "out-of-memory" | "quota" | "drm" | "unsupported" | "corrupt" | "unknown";

export function importErrorMessage(cls: ImportErrorClass, name: string, sizeText: string): string {
  switch (cls) {
    case "out-of-memory":
      return (
        "《" + name + "》体积" + sizeText + "，超出了当前设备一次能处理的范围（内存不足）。\n" +
        "可以试试：① 换成体积更小的版本；② 关闭其他占内存的程序后重试；③ 用支持大文件的阅读器打开。"
      );
    case "quota":
      return "存储空间不足，无法写入《" + name + "》。\n请在书架「存储空间」里清理无效数据，或删除一些书后重试。";
    case "drm":
      return "《" + name + "》带有 DRM 保护，Quillmar 不解密受保护的文件。\n请改用无 DRM 的版本。";
    case "unsupported":
      return "暂不支持《" + name + "》的格式。可先转换为 PDF / EPUB / TXT 再导入。";
    case "corrupt":
      return "《" + name + "》看起来已损坏或不完整。\n请重新下载或复制一份完整的文件再试。";
    default:
      return "导入《" + name + "》失败。若反复出现，请把该文件另存一份后重试。";
  }
}
