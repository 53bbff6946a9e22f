// The "导出 ▾" menu: share, spaced-repetition tools, general files and the JSON import.
import { useEffect, useRef, useState } from "react";
import type { CardExportKind } from "./exports";

const SECTIONS: { title: string; items: { kind: CardExportKind | "import"; label: string }[] }[] = [
  { title: "分享", items: [{ kind: "image", label: "长图 PNG（带品牌水印）" }] },
  {
    title: "间隔重复工具",
    items: [
      { kind: "anki", label: "Anki（Basic + Cloze 两个文件）" },
      { kind: "obsidian", label: "Obsidian（SR 插件语法）" },
    ],
  },
  {
    title: "通用",
    items: [
      { kind: "markdown", label: "Markdown" },
      { kind: "json", label: "JSON（含调度状态，可再导入）" },
      { kind: "import", label: "导入 JSON…" },
    ],
  },
];

export function ExportMenu({ onChoose }: { onChoose: (kind: CardExportKind | "import") => void }) {
  const [open, setOpen] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    // a press outside the menu closes it
    const away = (e: PointerEvent) => {
      if (!wrap.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", away);
    return () => document.removeEventListener("pointerdown", away);
  }, [open]);
  return (
    <div className="rc-menu-wrap" ref={wrap}>
      <button type="button" className="btn ghost" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        导出 ▾
      </button>
      {open && (
        <div className="rc-menu" role="menu">
          {SECTIONS.map((s) => (
            <div key={s.title} className="rc-menu-sec">
              <div className="rc-menu-title">{s.title}</div>
              {s.items.map((it) => (
                <button
                  key={it.kind}
                  type="button"
                  role="menuitem"
                  onClick={() => {
                    setOpen(false);
                    onChoose(it.kind);
                  }}
                >
                  {it.label}
                </button>
              ))}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
