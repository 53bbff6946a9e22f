// "配图" of a card platform's copy: argument images or the digest card, redrawn as the copy changes.
import { useEffect, useSyncExternalStore } from "react";
import type { StudioController } from "./controller";
import { exportName } from "./exportCopy";
import { drawDigest, makeArgumentImages, STYLE_WORD, type ImageStore } from "./images";
import type { ShownCopy } from "./state";

interface Props {
  ctrl: StudioController;
  store: ImageStore;
  shown: ShownCopy;
  /** The quote of the topic the copy was written from. */
  topicQuote: string;
  /** Changes whenever the copy, its edit, the quote pool or the platform changes. */
  refreshKey: string;
  onOpen(index: number, digest: boolean): void;
}

export function ImagePanel({ ctrl, store, shown, topicQuote, refreshKey, onOpen }: Props) {
  const img = useSyncExternalStore(store.subscribe, store.get, store.get);
  useEffect(() => {
    if (img.mode === "digest") void drawDigest(ctrl, store, shown, topicQuote);
    else store.clearImages();
    // redrawn on the copy's changes and the mode only
    // (shown and topicQuote are part of refreshKey)
  }, [refreshKey, img.mode]); // eslint-disable-line react-hooks/exhaustive-deps
  const rendering = img.busy !== null;
  const download = async () => {
    for (let i = 0; i < img.images.length; i++) {
      if (i) await ctrl.s.sleep(220);
      await ctrl.s.downloadFile(img.images[i].name, img.images[i].blob, "image/png");
    }
  };
  const generate = () => (img.mode === "digest" ? void drawDigest(ctrl, store, shown, topicQuote) : void makeArgumentImages(ctrl, store, shown));
  return (
    <section className="cs-images" data-testid="cs-images">
      <div className="cs-sec-head">
        <b>配图</b>
        <button type="button" className={`cs-chip${img.mode === "standard" ? " on" : ""}`} onClick={() => store.set({ mode: "standard" })}>
          标准图片
        </button>
        <button type="button" className={`cs-chip${img.mode === "digest" ? " on" : ""}`} onClick={() => store.set({ mode: "digest" })}>
          文摘模式
        </button>
        {img.mode === "standard" && img.images.length > 0 && (
          <button type="button" className="cs-btn" onClick={() => void download()}>
            下载全部
          </button>
        )}
        <button type="button" className="cs-btn primary" disabled={rendering} onClick={generate}>
          {rendering ? "生成中…" : "生成配图"}
        </button>
      </div>
      {img.mode === "standard" ? (
        img.busy === "standard" ? (
          <div className="cs-hint">生成中…</div>
        ) : img.images.length ? (
          <div className="cs-thumbs">
            {img.images.map((im, i) => (
              <button type="button" key={im.url} title="点击放大" onClick={() => onOpen(i, false)}>
                <img src={im.url} alt={`${STYLE_WORD}配图${i + 1}`} />
              </button>
            ))}
          </div>
        ) : (
          <div className="cs-hint">尚未生成</div>
        )
      ) : img.preview ? (
        <div className="cs-thumbs">
          <button type="button" title="点击放大" onClick={() => onOpen(0, true)}>
            <img src={img.preview.url} alt="文摘模式" />
          </button>
          <button type="button" className="cs-btn" aria-label="下载这张 PNG" title="下载这张 PNG" onClick={() => void ctrl.s.downloadFile(img.preview!.name || exportName.digest, img.preview!.blob, "image/png")}>
            ↓
          </button>
        </div>
      ) : (
        <div className="cs-hint">尚未生成</div>
      )}
    </section>
  );
}
