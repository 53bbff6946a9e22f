// Saving a report as a Markdown file, and the line the view shows afterwards (none after a cancel).
import { safeFileName, saveExportText } from "../../host/save";

export async function exportMarkdown(name: string, text: string): Promise<string | null> {
  try {
    const r = await saveExportText(safeFileName(name), text, "Markdown", "md");
    if (r.canceled) return null;
    return r.ok ? "已导出：" + (r.target ?? "") : "导出失败：" + (r.error || "未知错误");
  } catch (e) {
    return "导出失败：" + (e instanceof Error ? e.message : String(e));
  }
}
