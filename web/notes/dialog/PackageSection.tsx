// The single-book package: the book with its marks, notes, bookmarks and progress in one ZIP, to carry it
// to another machine. The package operations come from the library.
import { useRef, useState } from "react";
import { downloadFile } from "../../host/save";
import { FilePicker } from "../../ui/FilePicker";
import { useExportServices } from "./context";

export interface PackageSizeCheck {
  needConfirm: boolean;
  sizeText: string;
}

export interface ExportedPackage {
  fileName: string;
  bytes: Uint8Array;
  includedBookFile: boolean;
  degradedReason?: string;
  manifest: { marks: number };
}

export interface ReadPackage {
  title: string;
  hasBookFile: boolean;
  marks: number;
}

/** The library's single-book package operations. */
export interface BookPackageOps {
  packageSizeCheck(bookId: string): Promise<PackageSizeCheck>;
  exportBookPackage(bookId: string, includeBookFile: boolean, onStatus: (text: string) => void): Promise<ExportedPackage>;
  readBookPackage(bytes: Uint8Array): Promise<ReadPackage | null>;
  importBookPackage(pkg: ReadPackage): Promise<void>;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function PackageSection({ bookId, title, ops }: { bookId?: string; title: string; ops?: BookPackageOps }) {
  const services = useExportServices();
  const [busy, setBusy] = useState(false);
  const [msg, setMsg] = useState("");
  const fileInput = useRef<HTMLInputElement>(null);

  const exportPackage = async (withFile: boolean) => {
    if (!bookId || !ops) {
      setMsg("请先在书架里选中一本书。");
      return;
    }
    setBusy(true);
    try {
      let include = withFile;
      if (withFile) {
        const size = await ops.packageSizeCheck(bookId);
        if (size.needConfirm) {
          const ask = `《${title}》体积约 ${size.sizeText}，打包时需要一次性读入内存，导出可能较慢甚至失败。\n\n可以仍然导出，或改为「仅导出标注」（不含书籍本体，体积很小）。\n\n确定仍然导出（含书籍本体）吗？`;
          if (!services.confirm(ask)) {
            if (!services.confirm("改为「仅导出标注」导出吗？（不含书籍本体）")) return;
            include = false;
          }
        }
      }
      const pkg = await ops.exportBookPackage(bookId, include, setMsg);
      await downloadFile(pkg.fileName, pkg.bytes, "application/zip");
      const n = pkg.manifest.marks;
      setMsg(
        pkg.includedBookFile
          ? `已导出《${title}》ZIP：含书籍本体 + ${n} 条标注 + 阅读进度。${pkg.degradedReason ?? ""}`
          : `已导出《${title}》标注包：${n} 条标注 + 阅读进度（不含书籍本体）。`,
      );
    } catch (e) {
      setMsg(`导出失败：${errorText(e)}`);
    } finally {
      setBusy(false);
    }
  };

  const importPackage = async (file: File) => {
    if (!ops) return;
    setBusy(true);
    try {
      const pkg = await ops.readBookPackage(new Uint8Array(await file.arrayBuffer()));
      if (!pkg) {
        setMsg("这不是 Quillmar 的单书导出包（缺少 manifest.json）。");
        setBusy(false);
        return;
      }
      await ops.importBookPackage(pkg);
      setMsg(
        pkg.hasBookFile
          ? `已导入《${pkg.title}》：书籍本体 + ${pkg.marks} 条标注 + 阅读进度，正在刷新…`
          : `已导入《${pkg.title}》的 ${pkg.marks} 条标注与进度（该包不含书籍本体），正在刷新…`,
      );
      await services.persist();
      setTimeout(() => services.reload(), 600);
    } catch (e) {
      setMsg(`导入失败：${errorText(e)}`);
      setBusy(false);
    }
  };

  const noBook = !bookId || !ops || busy;
  return (
    <section className="exp-section" data-testid="book-export">
      <h3>导出这本书（换设备带走）</h3>
      <p className="exp-hint">导出 ZIP（书籍本体 + 划线/笔记/书签/进度），在另一台电脑导入即可续读。大书（&gt;100MB）会先确认，也可只导标注。</p>
      <div className="exp-actions start">
        <button type="button" className="btn" data-testid="book-export-with-file" disabled={noBook} onClick={() => void exportPackage(true)}>
          {busy ? "导出中…" : "导出这本书（含书籍本体 .zip）"}
        </button>
        <button type="button" className="btn" data-testid="book-export-marks-only" disabled={noBook} onClick={() => void exportPackage(false)}>
          仅导出标注（体积小）
        </button>
        <button type="button" className="btn" data-testid="book-export-import" disabled={!ops || busy} onClick={() => fileInput.current?.click()}>
          导入单书包…
        </button>
        <FilePicker ref={fileInput} accept=".zip,application/zip" testId="book-export-file" onFile={(file) => void importPackage(file)} />
      </div>
      {msg && (
        <div className="exp-msg" data-testid="book-export-msg">
          {msg}
        </div>
      )}
    </section>
  );
}
