// The standalone view's export menu: pictures, structured data, mind-map tools and the picture colours.
import type { MindMapExportKind } from "../files/exportMindMap";
import type { MindMapTheme } from "../files/svg";

const SECTIONS: { title: string; entries: [string, MindMapExportKind | "import"][] }[] = [
  {
    title: "图片",
    entries: [
      ["PNG 图片（2x）", "png"],
      ["JPG 图片（2x）", "jpg"],
      ["PDF 单页", "pdf"],
      ["SVG 矢量图", "svg"],
    ],
  },
  {
    title: "结构化数据",
    entries: [
      ["Markdown", "md"],
      ["JSON（可再导入）", "json"],
      ["导入 JSON…", "import"],
    ],
  },
  {
    title: "思维导图工具",
    entries: [
      ["XMind", "xmind"],
      ["FreeMind (.mm)", "mm"],
    ],
  },
];

export function ExportMenu(p: {
  open: boolean;
  theme: MindMapTheme;
  onToggle(): void;
  onExport(kind: MindMapExportKind): void;
  onImport(): void;
  onTheme(theme: MindMapTheme): void;
}) {
  return (
    <div className="mm-dd">
      <button type="button" className={"mm-btn" + (p.open ? " on" : "")} onClick={p.onToggle}>
        导出 ▾
      </button>
      {p.open && (
        <div className="mm-dd-menu" role="menu">
          {SECTIONS.map((sec) => (
            <div key={sec.title} className="mm-dd-sec">
              <div className="mm-dd-title">{sec.title}</div>
              {sec.entries.map(([label, kind]) => (
                <button key={kind} type="button" className="mm-dd-item" onClick={() => (kind === "import" ? p.onImport() : p.onExport(kind))}>
                  {label}
                </button>
              ))}
            </div>
          ))}
          <div className="mm-dd-sec">
            <div className="mm-dd-title">导出配色</div>
            <button type="button" className={"mm-dd-item" + (p.theme === "dark" ? " on" : "")} onClick={() => p.onTheme("dark")}>
              深色
            </button>
            <button type="button" className={"mm-dd-item" + (p.theme === "light" ? " on" : "")} onClick={() => p.onTheme("light")}>
              浅色（适合打印）
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
