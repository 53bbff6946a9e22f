// The reader settings drawer ("阅读设置"): page turning, layout, type, theme, background, the export block
// of comics, text encoding and margins. Choices commit at once; sliders commit 280 ms after they come to rest.
import type { ReaderSettings } from "../../store";
import { flipDurationMs, useFlipSpeed } from "../flip";
import { PillPicker, SegmentedControl, SwatchPicker } from "./AppearanceControls";
import { BG_SWATCHES, ENCODINGS, FLIP_DIRECTIONS, FLIP_MODES, FONT_OPTIONS, THEME_SWATCHES, type DrawerSections } from "./settingsOptions";
import { usePendingSettings } from "./usePendingSettings";
import { ComicExportBlock, type ComicExportBlockProps } from "./ComicExportBlock";

export interface SettingsDrawerProps {
  settings: ReaderSettings;
  onSettings(settings: ReaderSettings): void;
  sections: DrawerSections;
  /** Two pages are asked for but the window is too narrow for them. */
  narrowHint: boolean;
  /** The book's text encoding ("auto" when it has none). */
  encoding: string;
  onEncoding(encoding: string): void;
  /** Comics: what the export block needs (the block shows only with the comic sections). */
  comicExport?: ComicExportBlockProps;
  onClose(): void;
}

function Slider(p: { label: string; value: number; min: number; max: number; step: number; shown: string; onChange(v: number): void }) {
  return (
    <label className="af-row af-row-col af-slider">
      <span className="af-label">
        {p.label}
        {p.shown}
      </span>
      <input type="range" min={p.min} max={p.max} step={p.step} value={p.value} aria-label={p.label.trim()} onChange={(e) => p.onChange(Number(e.currentTarget.value))} />
    </label>
  );
}

function Row(p: { label: string; children: React.ReactNode; col?: boolean }) {
  return (
    <div className={"af-row" + (p.col ? " af-row-col" : "")}>
      <span className="af-label">{p.label}</span>
      {p.children}
    </div>
  );
}

const round1 = (n: number) => Math.round(n * 10) / 10;

export function SettingsDrawer(p: SettingsDrawerProps) {
  const { shown: s, move, commit } = usePendingSettings(p.settings, p.onSettings);
  const [speed, setSpeed] = useFlipSpeed();
  const sec = p.sections;
  const custom = s.fitMode === "custom";
  return (
    <aside className="rd-settings" aria-label="阅读设置">
      <div className="rd-settings-head">
        <h3>阅读设置</h3>
        <button type="button" className="rd-settings-x" title="关闭设置" onClick={p.onClose}>
          ×
        </button>
      </div>
      <div className="rd-settings-body">
        <section className="rd-settings-sec">
          <h4>模式</h4>
          <Row label="翻页效果">
            <SegmentedControl value={String(s.flipMode)} options={FLIP_MODES} onChange={(v) => commit({ flipMode: v })} />
          </Row>
          <Row label="翻页方向">
            <SegmentedControl value={s.flipDirection === "v" ? "v" : "h"} options={FLIP_DIRECTIONS} onChange={(v) => commit({ flipDirection: v })} />
          </Row>
          {sec.comic && (
            <>
              <Row label="漫画模式">
                <SegmentedControl
                  value={String(s.comicMode)}
                  options={[
                    { v: "single", label: "单页" },
                    { v: "double", label: "双页" },
                    { v: "strip", label: "长条" },
                  ]}
                  onChange={(v) => commit({ comicMode: v })}
                />
              </Row>
              <Row label="阅读方向">
                <SegmentedControl
                  value={String(s.comicDirection)}
                  options={[
                    { v: "ltr", label: "左→右" },
                    { v: "rtl", label: "右→左" },
                  ]}
                  onChange={(v) => commit({ comicDirection: v })}
                />
              </Row>
            </>
          )}
          {sec.pdfPages && (
            <>
              <Row label="PDF 模式">
                <SegmentedControl
                  value={String(s.pdfViewMode)}
                  options={[
                    { v: "single", label: "单页" },
                    { v: "double", label: "双页" },
                    { v: "scroll", label: "滚动" },
                  ]}
                  onChange={(v) => commit({ pdfViewMode: v })}
                />
              </Row>
              <Row label="深色适配">
                <SegmentedControl
                  value={String(s.pdfDarkMode)}
                  options={[
                    { v: "auto", label: "跟随" },
                    { v: "on", label: "开" },
                    { v: "off", label: "关" },
                  ]}
                  onChange={(v) => commit({ pdfDarkMode: v })}
                />
              </Row>
            </>
          )}
          {sec.text && (
            <>
              <Row label="单双页">
                <SegmentedControl
                  value={s.doublePage ? "double" : "single"}
                  options={[
                    { v: "single", label: "单页" },
                    { v: "double", label: "双页" },
                  ]}
                  onChange={(v) => commit({ doublePage: v === "double" })}
                />
              </Row>
              {s.doublePage && p.narrowHint && <div className="af-hint">屏幕偏窄，双页会回落单页。</div>}
            </>
          )}
          <Row label="缩放方式">
            <SegmentedControl
              value={custom ? "custom" : "page"}
              options={[
                { v: "page", label: "自适应" },
                { v: "custom", label: "自定义" },
              ]}
              onChange={(v) => commit({ fitMode: v })}
            />
          </Row>
          {custom && (
            <Slider
              label="缩放 "
              shown={`${Math.round(s.customScale * 100)}%`}
              value={Math.round(s.customScale * 100)}
              min={40}
              max={400}
              step={1}
              onChange={(v) => move({ customScale: v / 100 })}
            />
          )}
        </section>

        <section className="rd-settings-sec">
          <h4>排版</h4>
          {sec.comic && (
            <div className="af-hint">漫画是图片版式，「字号 / 行距」对它不生效。想放大就调上方「缩放方式 / 缩放」，或双击画面放大到原始尺寸，放大后按住拖动查看。</div>
          )}
          {sec.pdfPages && (
            <div className="af-hint">
              PDF 是固定版式——文字与图片都在整页位图里，所以「字号 / 行距」对它不生效。 想放大就调上方「缩放方式 / 缩放」，或用底部 <b>−</b> / <b>＋</b>、按住 <b>Ctrl</b> 滚轮缩放。
            </div>
          )}
          {sec.text && (
            <>
              <Slider label="字号 " shown={`${s.fontSize}px`} value={s.fontSize} min={14} max={24} step={1} onChange={(v) => move({ fontSize: v })} />
              <Slider label="行距 " shown={s.lineHeight.toFixed(1)} value={s.lineHeight} min={1.2} max={2.6} step={0.1} onChange={(v) => move({ lineHeight: round1(v) })} />
              <Slider
                label="段间距 "
                shown={`${s.paraSpacing.toFixed(1)} 字`}
                value={s.paraSpacing}
                min={0}
                max={2}
                step={0.1}
                onChange={(v) => move({ paraSpacing: round1(v) })}
              />
              <Slider label="翻页速度 " shown={`${(flipDurationMs(speed) / 1000).toFixed(1)}s / 页`} value={speed} min={0} max={100} step={1} onChange={setSpeed} />
              <Row label="字体" col>
                <PillPicker value={s.fontFamily} options={FONT_OPTIONS} onChange={(v) => commit({ fontFamily: v })} />
              </Row>
            </>
          )}
          <Row label="阅读主题 / 背景" col>
            <SwatchPicker value={s.readerTheme || "default"} options={THEME_SWATCHES} onChange={(v) => commit({ readerTheme: v })} />
          </Row>
          <Row label="阅读背景（黑 / 水墨屏）" col>
            <SwatchPicker value={s.readerBg === "black" ? "black" : "eink"} options={BG_SWATCHES} onChange={(v) => commit({ readerBg: v })} />
          </Row>
          <div className="af-hint">关灯（护眼）时固定为水墨屏</div>
          {sec.comic && p.comicExport && <ComicExportBlock {...p.comicExport} />}
          {sec.encoding && (
            <Row label="文本编码" col>
              <PillPicker value={p.encoding} options={ENCODINGS} onChange={p.onEncoding} />
            </Row>
          )}
          <Slider label="页边距 " shown={`${s.margin}px`} value={s.margin} min={16} max={160} step={1} onChange={(v) => move({ margin: v })} />
        </section>
      </div>
    </aside>
  );
}
