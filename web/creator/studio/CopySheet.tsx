// The sheet of paper with the shown copy: pager, title row with its tools, body, meta line, tags, the
// comparison of flagged words, the export menu and, for card platforms, the image panel.
import { useEffect, useMemo, useRef, useState } from "react";
import { rewriteFlagged, suggestTitles } from "./assist";
import { ASSIST_MSG } from "./messages";
import { applyPlan, complianceReport, copyText, exportNote, exportStatus, fixPlan, splitTags, tagLine } from "./compliance";
import type { StudioController } from "./controller";
import { saveShown, scheduleShown } from "./copyFlow";
import { exportItems, runExport, type ExportItem } from "./exportCopy";
import { ExportMenu, FixRows } from "./ExportMenu";
import { ImagePanel } from "./ImagePanel";
import type { ImageStore } from "./images";
import { PaperEditor } from "./PaperEditor";
import { isBusy, type ShownCopy, type StudioState } from "./state";

const message = (err: unknown) => (err instanceof Error ? err.message : String(err));

interface Props {
  ctrl: StudioController;
  st: StudioState;
  shown: ShownCopy;
  images: ImageStore;
  onOpenImage(index: number, digest: boolean): void;
}

export function CopySheet({ ctrl, st, shown, images, onOpenImage }: Props) {
  const s = ctrl.s;
  const p = s.getPlatform(st.platform);
  const article = p.format === "article";
  const list = st.copies[st.platform] ?? [];
  const [menu, setMenu] = useState(false);
  const [rows, setRows] = useState(false);
  const [titles, setTitles] = useState<string[] | null>(null);
  const [titleBusy, setTitleBusy] = useState(false);
  const [tagInput, setTagInput] = useState<string | null>(null);
  const [rewriting, setRewriting] = useState(false);
  const [rendering, setRendering] = useState(false);
  const [generation, setGeneration] = useState(0);
  const copyKey = `${st.platform}:${st.index}`;

  useEffect(() => {
    setTitles(null);
    setTagInput(null);
  }, [copyKey]);

  // worked out again only when the shown text changes, not on every render of the studio
  const textKey = copyText(shown, article);
  const plan = useMemo(() => fixPlan(s, shown, article), [s, textKey]); // eslint-disable-line react-hooks/exhaustive-deps
  const status = useMemo(() => exportStatus(complianceReport(s, shown, article), plan), [plan]); // eslint-disable-line react-hooks/exhaustive-deps

  const exportItem = async (item: ExportItem) => {
    setMenu(false);
    const { fixed, changed } = applyPlan(shown, plan);
    if (Object.keys(changed).length) ctrl.editShown(changed);
    const note = exportNote(plan, Object.keys(changed).length > 0);
    if (note) ctrl.set({ note });
    setRendering(true);
    try {
      await runExport(item, { ctrl, copy: { ...fixed, quotes: shown.quotes }, platform: p, onPreview: (blob) => images.setPreview(blob, "") });
    } finally {
      setRendering(false);
    }
  };

  const askTitles = async () => {
    setTitleBusy(true);
    try {
      setTitles(await suggestTitles(s, shown.body));
    } catch (err) {
      ctrl.set({ error: ASSIST_MSG.titlesFailed(message(err)) });
    } finally {
      setTitleBusy(false);
    }
  };

  const rewrite = async () => {
    const words = [...new Set(plan.rows.filter((r) => !r.ok).map((r) => r.word))];
    if (!words.length) return;
    setRewriting(true);
    try {
      const body = await rewriteFlagged(s, words, shown.title, shown.body);
      ctrl.editShown({ body });
      setGeneration((g) => g + 1);
      ctrl.set({ note: ASSIST_MSG.rewritten(words.length) });
    } catch (err) {
      ctrl.set({ error: ASSIST_MSG.rewriteFailed(message(err)) });
    } finally {
      setMenu(false);
      setRewriting(false);
    }
  };

  const tagsOpen = useRef(false);
  tagsOpen.current = tagInput !== null;
  const applyTags = (text: string) => {
    if (!tagsOpen.current) return;
    tagsOpen.current = false;
    ctrl.editShown({ tags: s.withBrandTag(splitTags(text)) });
    setTagInput(null);
  };
  const cancelTags = () => {
    tagsOpen.current = false;
    setTagInput(null);
  };

  const overTitle = p.titleMax > 0 && shown.title.length > p.titleMax;
  const editorKey = `${copyKey}:${generation}`;
  const topicId = st.copyTopicIds[st.platform]?.[st.index];
  const topicQuote = st.analysis?.pool.items.find((t) => t.id === topicId)?.quote ?? "";

  return (
    <section className="cs-editor" data-testid="cs-editor">
      <div className="cs-sec-head">
        <b>{p.name}文案</b>
        {list.length > 1 && (
          <span className="cs-pager" data-testid="cs-copy-pager">
            <button type="button" aria-label="上一条" disabled={st.index === 0} onClick={() => ctrl.showCopy(st.platform, st.index - 1)}>
              ‹
            </button>
            {st.index + 1} / {list.length}
            <button type="button" aria-label="下一条" disabled={st.index >= list.length - 1} onClick={() => ctrl.showCopy(st.platform, st.index + 1)}>
              ›
            </button>
          </span>
        )}
      </div>
      <div className="cs-paper">
        <div className="cs-title-row">
          <PaperEditor key={editorKey} className={`cs-title${overTitle ? " over" : ""}`} value={shown.title} format="plain" singleLine placeholder="（无标题，点这里写）" onChange={(title) => ctrl.editShown({ title })} />
          <button type="button" className="cs-btn" title="标题 + 正文 + 标签一起复制" onClick={() => void runExport("copy", { ctrl, copy: shown, platform: p, onPreview: () => undefined })}>
            复制
          </button>
          <button type="button" className="cs-btn" title="换一批标题" onClick={() => setTitles((t) => (t ? null : []))}>
            换标题
          </button>
          <button type="button" className="cs-btn" title="排进发布日历（默认今天，可在日历里改日期）" onClick={() => scheduleShown(ctrl, images.hasImage())}>
            排进日历
          </button>
          <span className="cs-menu-wrap">
            <button type="button" className="cs-btn primary" title="先合规检查，再按所选格式导出" onClick={() => setMenu((m) => !m)}>
              合规导出
            </button>
            {menu && (
              <ExportMenu
                items={exportItems(p, st.quotePool.length > 0)}
                status={status}
                plan={plan}
                rendering={rendering}
                rewriting={rewriting}
                busy={isBusy(st)}
                showRows={rows}
                onItem={(item) => void exportItem(item)}
                onSave={() => {
                  saveShown(ctrl);
                  setMenu(false);
                }}
                onRewrite={() => void rewrite()}
                onToggleRows={() => setRows((r) => !r)}
              />
            )}
          </span>
        </div>
        {titles && (
          <div className="cs-titles">
            <button type="button" className="cs-btn" disabled={titleBusy || isBusy(st)} onClick={() => void askTitles()}>
              {titleBusy ? "生成中…" : titles.length ? "再来 6 个" : "生成 6 个标题"}
            </button>
            {p.titleMax > 0 && (
              <span className={`cs-title-len${overTitle ? " over" : ""}`}>
                标题 {shown.title.length}/{p.titleMax}
              </span>
            )}
            {titles.map((t) => (
              <button type="button" key={t} className={`cs-chip${t === shown.title ? " on" : ""}`} onClick={() => ctrl.editShown({ title: t })}>
                {t}
              </button>
            ))}
          </div>
        )}
        <PaperEditor key={`b:${editorKey}`} className={`cs-body ${article ? "is-md" : "is-plain"}`} value={shown.body} format={article ? "article" : "plain"} placeholder="正文为空，点这里开始写" onChange={(body) => ctrl.editShown({ body })} />
        <div className="cs-meta">
          <span className={shown.body.length > p.bodyMax ? "over" : ""}>
            {shown.body.length} / {p.bodyMax} 字
          </span>
          {shown.edited && (
            <>
              <span>已修改</span>
              <button
                type="button"
                className="cs-link"
                onClick={() => {
                  ctrl.revertShown();
                  setGeneration((g) => g + 1);
                }}
              >
                还原 AI 原文
              </button>
            </>
          )}
        </div>
        <div className="cs-tags">
          {tagInput === null ? (
            <>
              {shown.tags.map((t) => (
                <span className="cs-tagchip" key={t}>
                  #{t}
                </span>
              ))}
              <button type="button" className="cs-link" onClick={() => setTagInput(tagLine(shown.tags))}>
                {shown.tags.length ? "改标签" : "+ 标签"}
              </button>
            </>
          ) : (
            <input
              autoFocus
              className="cs-taginput"
              value={tagInput}
              placeholder="标签，空格分隔"
              data-own-escape=""
              onChange={(e) => setTagInput(e.target.value)}
              onBlur={() => applyTags(tagInput)}
              onKeyDown={(e) => {
                if (e.key === "Enter") applyTags(tagInput);
                if (e.key === "Escape") cancelTags();
              }}
            />
          )}
        </div>
        {rows && plan.rows.length > 0 && <FixRows plan={plan} />}
      </div>
      {p.card && <ImagePanel ctrl={ctrl} store={images} shown={shown} topicQuote={topicQuote} refreshKey={`${copyKey}|${textKey}|${st.quotePool.length}`} onOpen={onOpenImage} />}
      <div className="cs-foot">
        <button
          type="button"
          className="cs-link"
          onClick={async () => {
            await runExport("copy", { ctrl, copy: shown, platform: p, onPreview: () => undefined });
            saveShown(ctrl);
          }}
        >
          存资料库
        </button>
      </div>
    </section>
  );
}
