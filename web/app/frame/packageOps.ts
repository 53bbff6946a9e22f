// The export dialog's single-book package section, served by the library's package operations.
import { bookPackages, type BookPackage } from "../../library";
import type { BookPackageOps } from "../../notes";

type ReadPackage = NonNullable<Awaited<ReturnType<BookPackageOps["readBookPackage"]>>>;

/** The packages the dialog has read, by the summary it was shown. */
const readPackages = new WeakMap<ReadPackage, BookPackage>();

export const packageOps: BookPackageOps = {
  packageSizeCheck: (bookId) => bookPackages.packageSizeCheck(bookId),
  async exportBookPackage(bookId, includeBookFile, onStatus) {
    const out = await bookPackages.exportBookPackage(bookId, { includeBookFile }, onStatus);
    return { ...out, manifest: { marks: out.manifest.data.marks.length } };
  },
  async readBookPackage(bytes) {
    const pkg = await bookPackages.readBookPackage(bytes);
    if (!pkg) return null;
    const summary: ReadPackage = { title: pkg.manifest.book.title, hasBookFile: pkg.bytes !== null, marks: pkg.manifest.data.marks.length };
    readPackages.set(summary, pkg);
    return summary;
  },
  async importBookPackage(summary) {
    const pkg = readPackages.get(summary);
    if (!pkg) throw new Error("导出包已失效，请重新选择文件");
    await bookPackages.importBookPackage(pkg);
  },
};
