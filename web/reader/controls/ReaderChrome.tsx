// The phone chrome: a top and a bottom bar over the page, shown by a tap, with the type, background and
// page-turn pop-ups. It holds no state: whether it is open and which pop-up shows come from the reader.
import type { ReaderSettings } from "../../store";
import { FLIP_DIRECTIONS, FLIP_MODES } from "./settingsOptions";

export type ChromeTab = "font" | "bg" | "flip";

export interface ReaderChromeProps {
  open: boolean;
  tab: ChromeTab | null;
  onTab(tab: ChromeTab | null): void;
  onBack(): void;
  onShelf(): void;
  onSettings(): void;
  onToc(): void;
  onMarks(): void;
  markCount: number;
  settings: ReaderSettings;
  onSettingsChange(settings: ReaderSettings): void;
  tocDisabled: boolean;
}

export const CHROME_PAPERS = [
  { v: "parchment", label: "米黄", color: "#f5f5dc" },
  { v: "beansGreen", label: "豆绿", color: "#c7edcc" },
  { v: "eink", label: "水墨", color: "#ebebe6" },
  { v: "midnight", label: "子夜", color: "#1a1b26" },
  { v: "default", label: "纯黑", color: "#000000" },
];
const CHROME_BGS = [
  { v: "black", label: "黑" },
  { v: "eink", label: "水墨屏" },
] as const;

export const FONT_MIN = 14;
export const FONT_MAX = 22;
export const LINE_MIN = 1.4;
export const LINE_MAX = 2.2;

/** One step of the line height: to one decimal, within 1.4 … 2.2. */
export function stepLineHeight(h: number, dir: 1 | -1): number {
  const next = Math.round((h + 0.1 * dir) * 10) / 10;
  return dir > 0 ? Math.min(LINE_MAX, next) : Math.max(LINE_MIN, next);
}

const stop = (e: React.PointerEvent) => e.stopPropagation();

function Cell(p: { name: string; label: string; icon: string; on?: boolean; disabled?: boolean; num?: boolean; onClick(): void }) {
  return (
    <button type="button" className={"rdc-cell" + (p.on ? " on" : "")} aria-label={p.name} disabled={p.disabled} onClick={p.onClick}>
      <span className="rdc-ico" aria-hidden="true">
        {p.icon}
      </span>
      <span className={"rdc-lab" + (p.num ? " num" : "")}>{p.label}</span>
    </button>
  );
}

function Step(p: { name: string; text: string; disabled: boolean; onClick(): void }) {
  return (
    <button type="button" className="rdc-step" aria-label={p.name} disabled={p.disabled} onClick={p.onClick}>
      {p.text}
    </button>
  );
}

export function ReaderChrome(p: ReaderChromeProps) {
  const s = p.settings;
  const set = (patch: Partial<ReaderSettings>) => p.onSettingsChange({ ...s, ...patch });
  const theme = s.readerTheme || "default";
  const bg = s.readerBg || "black";
  const dir = s.flipDirection || "h";
  const toggle = (t: ChromeTab) => p.onTab(p.tab === t ? null : t);
  return (
    <>
      <div className={"rd-chrome rd-chrome-top" + (p.open ? " on" : "")} aria-hidden={!p.open} onPointerDown={stop}>
        <button type="button" className="rdc-btn" title="返回" aria-label="返回" onClick={p.onBack}>
          ‹
        </button>
        <button type="button" className="rdc-btn" title="返回书架" aria-label="返回书架" onClick={p.onShelf}>
          书架
        </button>
        <span className="rdc-spacer" />
        <button type="button" className="rdc-btn" title="设置" aria-label="设置" onClick={p.onSettings}>
          设置
        </button>
      </div>
      <div className={"rd-chrome rd-chrome-bottom" + (p.open ? " on" : "")} aria-hidden={!p.open} onPointerDown={stop}>
        {p.tab === "font" && (
          <div className="rdc-pop">
            <div className="rdc-pop-row">
              <span className="rdc-pop-label">字号</span>
              <Step name="减小字号" text="−" disabled={s.fontSize <= FONT_MIN} onClick={() => set({ fontSize: Math.max(FONT_MIN, s.fontSize - 1) })} />
              <span className="rdc-value">{s.fontSize}</span>
              <Step name="增大字号" text="＋" disabled={s.fontSize >= FONT_MAX} onClick={() => set({ fontSize: Math.min(FONT_MAX, s.fontSize + 1) })} />
            </div>
            <div className="rdc-pop-row">
              <span className="rdc-pop-label">行距</span>
              <Step name="减小行距" text="−" disabled={s.lineHeight <= LINE_MIN} onClick={() => set({ lineHeight: stepLineHeight(s.lineHeight, -1) })} />
              <span className="rdc-value">{s.lineHeight.toFixed(1)}</span>
              <Step name="增大行距" text="＋" disabled={s.lineHeight >= LINE_MAX} onClick={() => set({ lineHeight: stepLineHeight(s.lineHeight, 1) })} />
            </div>
          </div>
        )}
        {p.tab === "bg" && (
          <div className="rdc-pop">
            <div className="rdc-pop-row">
              <span className="rdc-pop-label">纸色</span>
              {CHROME_PAPERS.map((o) => (
                <button
                  key={o.v}
                  type="button"
                  className={"rdc-swatch" + (o.v === theme ? " on" : "")}
                  style={{ background: o.color }}
                  aria-label={o.label}
                  title={o.label}
                  onClick={() => set({ readerTheme: o.v })}
                />
              ))}
            </div>
            <div className="rdc-pop-row">
              <span className="rdc-pop-label">背景</span>
              {CHROME_BGS.map((o) => (
                <button key={o.v} type="button" className={"rdc-pill" + (o.v === bg ? " on" : "")} onClick={() => set({ readerBg: o.v })}>
                  {o.label}
                </button>
              ))}
            </div>
          </div>
        )}
        {p.tab === "flip" && (
          <div className="rdc-pop">
            <div className="rdc-pop-row">
              <span className="rdc-pop-label">方向</span>
              {FLIP_DIRECTIONS.map((o) => (
                <button key={o.v} type="button" className={"rdc-pill" + (o.v === dir ? " on" : "")} onClick={() => set({ flipDirection: o.v })}>
                  {o.label}
                </button>
              ))}
            </div>
            <div className="rdc-pop-row">
              <span className="rdc-pop-label">效果</span>
              {FLIP_MODES.map((o) => {
                // the page-turn view cannot curl vertically
                const off = o.v === "curl" && dir === "v";
                return (
                  <button
                    key={o.v}
                    type="button"
                    className={"rdc-pill" + (o.v === s.flipMode ? " on" : "") + (off ? " off" : "")}
                    disabled={off}
                    onClick={() => set({ flipMode: o.v })}
                  >
                    {o.label}
                  </button>
                );
              })}
            </div>
          </div>
        )}
        <div className="rdc-row">
          <Cell name="目录" label="目录" icon="☰" disabled={p.tocDisabled} onClick={p.onToc} />
          <Cell name="字号与行距" label="字号" icon="Aa" on={p.tab === "font"} onClick={() => toggle("font")} />
          <Cell name="笔记与划线" label={p.markCount > 0 ? `${p.markCount} 条` : "笔记"} icon="✎" num={p.markCount > 0} onClick={p.onMarks} />
          <Cell name="背景" label="背景" icon="◐" on={p.tab === "bg"} onClick={() => toggle("bg")} />
          <Cell name="翻页设置" label="翻页" icon="⇆" on={p.tab === "flip"} onClick={() => toggle("flip")} />
        </div>
      </div>
    </>
  );
}
