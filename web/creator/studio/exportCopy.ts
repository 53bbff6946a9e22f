// The export menu's items: which a platform offers, their file names, and what each one saves.
import type { StudioController } from "./controller";
import { copyText } from "./compliance";
import type { Platform } from "./types";
import type { CardOptions } from "./services";
import { currentBook } from "./state";
import type { CopyEdit } from "./storage";

export type ExportItem = "copy" | "md" | "txt" | "long" | "nine" | "deck" | "card";

export const EXPORT_LABELS: Record<ExportItem, string> = {
  copy: "复制全文",
  md: "Markdown .md",
  txt: "纯文本 .txt",
  long: "金句长图 PNG",
  nine: "九图轮播 zip",
  deck: "图集全套 zip",
  card: "首图 PNG",
};

/** The studio's fixed card settings. */
export const CARD_OPTIONS: CardOptions = { theme: "ink", layout: "classic", ratio: "3:4", font: "serif", brand: "" };

export function exportItems(p: Pick<Platform, "format" | "card">, hasQuotePool: boolean): ExportItem[] {
  if (p.format === "article") return hasQuotePool ? ["copy", "md", "txt", "long"] : ["copy", "md", "txt"];
  if (p.card) return ["copy", "nine", "deck", "card", "txt"];
  return ["copy", "txt"];
}

const utcDate = (now: number) => new Date(now).toISOString().slice(0, 10);

export const exportName = {
  text: (platform: string, now: number, ext: "md" | "txt") => `quillmar-${platform}-${utcDate(now)}.${ext}`,
  card: (platform: string, now: number) => `quillmar-${platform}-${utcDate(now)}.png`,
  nine: (platform: string, now: number) => `quillmar-${platform}-9图-${utcDate(now)}.zip`,
  long: (platform: string, count: number) => `quillmar-${platform}-long-${count}.png`,
  deck: (platform: string, count: number, now: number) => `quillmar-${platform}-图集-${count}张-${utcDate(now)}.zip`,
  digest: "quillmar-文摘卡.png",
  argument: (style: string, i: number, now: number) => `quillmar-${style}论据${i}-${utcDate(now)}.png`,
};

const message = (err: unknown) => (err instanceof Error ? err.message : String(err));

export interface ExportContext {
  ctrl: StudioController;
  copy: CopyEdit & { quotes: string[] };
  platform: Platform;
  /** Keeps the first image as the single-image preview. */
  onPreview(blob: Blob): void;
}

/** Runs one item on the (already fixed) copy; failures become the studio's error line. */
export async function runExport(item: ExportItem, { ctrl, copy, platform, onPreview }: ExportContext): Promise<void> {
  const s = ctrl.s;
  const st = ctrl.get();
  const book = currentBook(st);
  const bookTitle = book?.title ?? st.analysis?.bookTitle ?? "";
  const text = copyText(copy, platform.format === "article");
  const now = s.now();
  const assets = st.analysis?.assets ?? null;
  const save = async (name: string, blob: Blob) => {
    await s.downloadFile(name, blob, blob.type);
    ctrl.setFlag("art");
  };
  switch (item) {
    case "copy":
      try {
        await s.writeClipboard(text);
        ctrl.set({ note: "已复制到剪贴板" });
        ctrl.setFlag("exported");
      } catch {
        ctrl.set({ error: "复制失败，请手动选择" });
      }
      return;
    case "md":
    case "txt": {
      const type = item === "md" ? "text/markdown;charset=utf-8" : "text/plain;charset=utf-8";
      await s.downloadFile(exportName.text(platform.id, now, item), new Blob([text], { type }), type);
      ctrl.setFlag("exported");
      return;
    }
    case "long": {
      if (!st.quotePool.length) return;
      try {
        const r = await s.render.longImage(st.quotePool.map((q) => ({ quote: q.text, book: bookTitle })), { theme: CARD_OPTIONS.theme, brand: CARD_OPTIONS.brand, font: CARD_OPTIONS.font });
        await save(exportName.long(platform.id, r.count), r.blob);
      } catch (err) {
        ctrl.set({ error: `长图导出失败：${message(err)}` });
      }
      return;
    }
    case "nine": {
      const texts = (copy.quotes.length ? copy.quotes : st.quotePool.map((q) => q.text)).slice(0, 7);
      const quotes = texts.map((t) => ({ text: t, chapter: st.quotePool.find((q) => q.text === t)?.chapter ?? "" }));
      try {
        const r = await s.render.carouselZip({ title: copy.title || bookTitle || "读书笔记", book: bookTitle, quotes }, { theme: CARD_OPTIONS.theme, brand: CARD_OPTIONS.brand, layout: "classic" });
        await save(exportName.nine(platform.id, now), new Blob([r.blob], { type: "application/zip" }));
        ctrl.set({ note: `九图已生成（${r.count} 张，含封面与尾页），解压后按序上传即可` });
      } catch (err) {
        ctrl.set({ error: `九图生成失败：${message(err)}` });
      }
      return;
    }
    case "deck": {
      try {
        const m = s.render.cardMaterials(assets, bookTitle, book?.author ?? "");
        let quotes: { text: string; chapter?: string; note?: string; plain?: string }[] = m.quotes;
        if (!quotes.length) {
          const texts = copy.quotes.length ? copy.quotes : st.quotePool.map((q) => q.text);
          quotes = texts.map((t) => {
            const chapter = assets?.quotes.find((q) => q.text === t)?.chapter ?? st.quotePool.find((q) => q.text === t)?.chapter ?? "";
            const concept = assets ? s.render.conceptForQuote(assets, t, chapter) : null;
            return { text: t, chapter, ...(concept ? { note: concept.term, plain: concept.plain } : {}) };
          });
        }
        const r = await s.render.cardDeckZip(
          { title: copy.title || bookTitle || "读书笔记", book: bookTitle, author: book?.author ?? "", concepts: m.concepts, methods: m.methods, pains: m.pains, quotes },
          { theme: CARD_OPTIONS.theme, brand: CARD_OPTIONS.brand, font: CARD_OPTIONS.font },
        );
        await save(exportName.deck(platform.id, r.count, now), r.blob);
        const b = r.breakdown;
        ctrl.set({ note: `图集已生成（共 ${r.count} 张：概念 ${b.concept ?? 0} / 方法 ${b.method ?? 0} / 痛点 ${b.pain ?? 0} / 金句 ${b.quote ?? 0}，含封面与尾页），解压后按序上传即可` });
      } catch (err) {
        ctrl.set({ error: `图集生成失败：${message(err)}` });
      }
      return;
    }
    case "card": {
      const pooled = st.quotePool.find((q) => copy.quotes.includes(q.text)) ?? st.quotePool[0];
      const quote = pooled?.text ?? copy.title;
      const chapter = assets?.quotes.find((q) => q.text === quote)?.chapter ?? "";
      try {
        const blob = await s.render.quoteCard({ quote, book: bookTitle, note: copy.title, chapter }, CARD_OPTIONS);
        onPreview(blob);
        await save(exportName.card(platform.id, now), blob);
      } catch (err) {
        ctrl.set({ error: `导出失败：${message(err)}` });
      }
      return;
    }
  }
}
