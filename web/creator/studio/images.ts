// The images of the shown copy: argument images in a newspaper-commentary style, the digest card, and the
// single-image preview of the first image. One store per mounted studio; every object URL it made is
// released when replaced and when the studio goes away.
import type { StudioController } from "./controller";
import { exportName } from "./exportCopy";
import { currentBook, type ShownCopy } from "./state";

export const STYLE_WORD = "社论";

export interface StudioImage {
  blob: Blob;
  url: string;
  name: string;
}

export type ImageMode = "standard" | "digest";
export type RenderBusy = "digest" | "standard" | "export" | "nine" | "long" | "deck" | null;

export interface ImageState {
  mode: ImageMode;
  images: StudioImage[];
  thread: string | null;
  preview: StudioImage | null;
  busy: RenderBusy;
}

const message = (err: unknown) => (err instanceof Error ? err.message : String(err));

export class ImageStore {
  private state: ImageState = { mode: "standard", images: [], thread: null, preview: null, busy: null };
  private listeners = new Set<() => void>();
  private request = 0;
  /** quote -> AI note; an empty note after a failure. */
  readonly notes = new Map<string, string>();
  private makeUrl: (b: Blob) => string;
  private freeUrl: (u: string) => void;

  constructor(makeUrl = (b: Blob) => URL.createObjectURL(b), freeUrl = (u: string) => URL.revokeObjectURL(u)) {
    this.makeUrl = makeUrl;
    this.freeUrl = freeUrl;
  }

  get = () => this.state;
  subscribe = (l: () => void) => {
    this.listeners.add(l);
    return () => this.listeners.delete(l);
  };
  set(patch: Partial<ImageState>): void {
    this.state = { ...this.state, ...patch };
    for (const l of [...this.listeners]) l();
  }

  hasImage(): boolean {
    return this.state.images.length > 0 || this.state.preview !== null;
  }

  replaceImages(blobs: Blob[], thread: string | null, now: number): void {
    for (const i of this.state.images) this.freeUrl(i.url);
    const images = blobs.map((blob, k) => ({ blob, url: this.makeUrl(blob), name: exportName.argument(STYLE_WORD, k + 1, now) }));
    this.set({ images, thread });
  }

  clearImages(): void {
    if (!this.state.images.length && this.state.thread === null) return;
    for (const i of this.state.images) this.freeUrl(i.url);
    this.set({ images: [], thread: null });
  }

  setPreview(blob: Blob, name: string): void {
    if (this.state.preview) this.freeUrl(this.state.preview.url);
    this.set({ preview: { blob, url: this.makeUrl(blob), name } });
  }

  nextRequest(): number {
    return ++this.request;
  }
  isLatest(req: number): boolean {
    return req === this.request;
  }

  dispose(): void {
    for (const i of this.state.images) this.freeUrl(i.url);
    if (this.state.preview) this.freeUrl(this.state.preview.url);
    this.state = { ...this.state, images: [], preview: null };
  }
}

/** Argument images: the copy's own cards when it has them, else a plan from the book's material. */
export async function makeArgumentImages(ctrl: StudioController, store: ImageStore, shown: ShownCopy): Promise<void> {
  const s = ctrl.s;
  const st = ctrl.get();
  const book = currentBook(st);
  const bookTitle = book?.title ?? st.analysis?.bookTitle ?? "";
  const author = book?.author ?? "";
  const assets = st.analysis?.assets ?? null;
  store.set({ busy: "standard" });
  try {
    const cards = shown.copy.cards;
    if (cards?.length) {
      const title = s.fitTitle(shown.title, 40) || shown.title;
      const blobs = await s.render.insightCards({ title, book: bookTitle, author, paragraphs: cards.map((c) => ({ quote: c.quote, body: c.note })) }, cards.map((c) => c.headline));
      store.replaceImages(blobs.slice(0, 3), null, s.now());
      ctrl.set({ note: `已生成 ${Math.min(3, blobs.length)} 张${STYLE_WORD}配图（取自本条文案）` });
      ctrl.setFlag("art");
      return;
    }
    if (!assets) {
      ctrl.set({ error: "这条文案没有配图文字，且本书暂无拆解素材；请重新生成文案" });
      return;
    }
    const plan = await s.render.planArgumentImages(assets, bookTitle, author, { ...shown.copy, title: shown.title, body: shown.body, tags: shown.tags });
    if (!plan.input.title) {
      ctrl.set({ error: `这本书的金句素材不足，暂无法生成${STYLE_WORD}配图` });
      return;
    }
    const blobs = await s.render.insightCards(plan.input, plan.headlines);
    const thread = plan.usedAI ? plan.thread || null : null;
    store.replaceImages(blobs, thread, s.now());
    const tail = plan.usedAI ? `（AI 主线：${plan.thread || "观点 → 论据 单线贯通"}）` : "（本地同章版，强相关）";
    ctrl.set({ note: `已生成 ${blobs.length} 张${STYLE_WORD}配图${tail}` });
    ctrl.setFlag("art");
  } catch (err) {
    ctrl.set({ error: `配图生成失败：${message(err)}` });
  } finally {
    store.set({ busy: null });
  }
}

/** The digest card: the copy's own digest, else a quote of its topic with a local note, then the AI's note. */
export async function drawDigest(ctrl: StudioController, store: ImageStore, shown: ShownCopy, topicQuote: string): Promise<void> {
  const s = ctrl.s;
  const st = ctrl.get();
  const bookTitle = currentBook(st)?.title ?? st.analysis?.bookTitle ?? "";
  const assets = st.analysis?.assets ?? null;
  const draw = async (quote: string, note: string, req: number) => {
    const blob = await s.render.digestCard({ quote, note, noteEmphasis: s.render.pickEmphasis(note), highlight: "", book: bookTitle, font: "serif" });
    if (store.isLatest(req)) {
      store.setPreview(blob, exportName.digest);
      ctrl.setFlag("art");
    }
  };
  const own = shown.copy.digest;
  const req = store.nextRequest();
  if (own?.quote && own.note) {
    try {
      await draw(own.quote, own.note, req);
    } catch (err) {
      if (store.isLatest(req)) ctrl.set({ error: `文摘卡生成失败：${message(err)}` });
    }
    return;
  }
  const pooled = st.quotePool.find((q) => shown.quotes.includes(q.text)) ?? st.quotePool[0];
  const quote = topicQuote.length >= 8 ? topicQuote : pooled?.text ?? shown.title;
  try {
    const local = s.render.pickNoteSentence({ quote, body: shown.body, concepts: assets?.concepts ?? [], scenes: assets?.scenes ?? [] });
    await draw(quote, local, req);
    let ai = store.notes.get(quote);
    if (ai === undefined) {
      try {
        ai = await s.render.writeDigestNote(quote, bookTitle, assets);
      } catch {
        ai = "";
      }
      store.notes.set(quote, ai);
      if (ai && store.isLatest(req)) ctrl.set({ note: "解读已按金句生成（AI 精修）" });
    }
    if (ai && store.isLatest(req)) await draw(quote, ai, req);
  } catch (err) {
    if (store.isLatest(req)) ctrl.set({ error: `文摘卡生成失败：${message(err)}` });
  }
}
