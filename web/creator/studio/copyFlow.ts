// Topics, copies and scheduling: picking topics, writing one copy per topic with the model (retried once
// with a rewrite demand), the batch over several platforms, re-titling the pool, the publish calendar and
// the article store.
import { articleId } from "../workspace";
import type { StudioController } from "./controller";
import { COPY_MSG, STUDIO_LIMITS } from "./messages";
import type { Copy, CopyRequest, Topic } from "./types";
import { currentBook, shownCopy, type StudioState } from "./state";

const message = (err: unknown) => (err instanceof Error ? err.message : String(err));

export const suits = (topic: Pick<Topic, "platform">, platform: string) =>
  platform === "douyin" ? topic.platform === "douyin" || topic.platform === "both" : topic.platform === "xhs" || topic.platform === "both";

/** The copy at this position into the article store, keeping the creation time of the article it replaces. */
function saveArticle(c: StudioController, platform: string, index: number, copy: Pick<Copy, "title" | "body" | "tags">): void {
  const s = c.s;
  const st = c.get();
  const book = currentBook(st);
  const id = articleId(st.bookId, platform, index);
  const now = s.now();
  s.upsertArticle({
    id,
    bookId: st.bookId,
    bookTitle: book?.title ?? "",
    platform,
    platformName: s.getPlatform(platform).name,
    title: copy.title || book?.title || COPY_MSG.untitledArticle,
    body: copy.body,
    tags: copy.tags,
    hasImages: st.flags.art,
    createdAt: s.getArticle(id)?.createdAt ?? now,
    updatedAt: now,
  });
}

async function writeOne(c: StudioController, platform: string, topic: Topic, i: number, total: number, brief: string): Promise<Copy> {
  const s = c.s;
  const st = c.get();
  const p = s.getPlatform(platform);
  const book = currentBook(st);
  const bookTitle = book?.title ?? st.analysis?.bookTitle ?? "";
  const doubts = st.analysis?.doubts ?? [];
  const style = s.creatorStyle();
  let system = COPY_MSG.system(p.name);
  if (platform === "xiaohongshu") system = s.withXhsVoice(system);
  const prompt = p.buildCopyPrompt({
    bookTitle,
    topic: s.topicToBrief(topic),
    quotes: st.quotePool,
    brief,
    category: st.category as CopyRequest["category"],
    index: i,
    total,
    persona: "",
    style,
    styleProfile: style,
    ...(doubts.length ? { doubt: doubts[(i - 1) % doubts.length] } : {}),
  });
  let last: unknown = null;
  for (let attempt = 0; attempt < 2; attempt++) {
    try {
      const user = attempt ? `${prompt}\n\n${COPY_MSG.rewrite}` : prompt;
      const reply = await s.cloudChat(system, user, { maxTokens: 3000, temperature: attempt ? 0.85 : 0.7 });
      const copy = p.normalize(s.parseJsonReply(reply), bookTitle, st.quotePool);
      const fitted = s.fitTitle(topic.title, p.titleMax);
      if (fitted) copy.title = fitted;
      if (s.isCritique(copy.body)) throw new Error(COPY_MSG.critique);
      return copy;
    } catch (err) {
      last = err;
    }
  }
  throw last;
}

/** One copy per selected topic that suits the platform (the first `limit` of them; 0: all). */
export async function generateCopies(c: StudioController, platform: string, limit = 0): Promise<void> {
  const s = c.s;
  const st = c.get();
  const pool = st.analysis?.pool;
  if (!pool || !st.analysis?.assets) return;
  const p = s.getPlatform(platform);
  let topics = pool.items.filter((t) => st.selected.includes(t.id) && suits(t, platform));
  if (limit > 0) topics = topics.slice(0, limit);
  topics = topics.map((t) => ({ ...t, title: s.topicDisplayTitle(t) }));
  if (!topics.length) {
    c.set({ error: COPY_MSG.noTopics(p.name) });
    return;
  }
  const brief = st.chapters.length ? s.buildSeriesBrief(st.chapters) : st.brief;
  const setAside = st.copies[platform] ?? [];
  c.set({ error: "", phase: "copying", brief, copies: { ...st.copies, [platform]: [] } });
  const written: { copy: Copy; topic: Topic }[] = [];
  const n = topics.length;
  for (let i = 1; i <= n; i++) {
    const topic = topics[i - 1];
    c.set({ note: COPY_MSG.writing(p.name, i, n, topic.type) });
    c.report(COPY_MSG.writingReport(p.name, i, n), Math.round(60 + ((i - 1) / n) * 35));
    try {
      const copy = await writeOne(c, platform, topic, i, n, brief);
      written.push({ copy, topic });
      const list = written.map((w) => w.copy);
      c.set({ copies: { ...c.get().copies, [platform]: list }, ...(c.get().platform === platform ? { index: list.length - 1 } : {}) });
    } catch (err) {
      c.set({ error: COPY_MSG.skipped(i, topic.type, message(err)) });
    }
  }
  if (!written.length) {
    c.set({ copies: { ...c.get().copies, [platform]: setAside }, phase: "review", note: "" });
    return;
  }
  const now = c.get();
  c.set({
    copyTopics: { ...now.copyTopics, [platform]: written.map((w) => w.topic.type) },
    copyTopicIds: { ...now.copyTopicIds, [platform]: written.map((w) => w.topic.id) },
    phase: "done",
    note: COPY_MSG.done(p.name, written.length),
  });
  c.report(COPY_MSG.doneReport(p.name), 100);
  written.forEach(({ copy }, k) => saveArticle(c, platform, k, copy));
  c.setFlag("saved");
}

/** Three copies each for the first four ticked platforms, one platform after another. */
export async function batchGenerate(c: StudioController): Promise<void> {
  const st = c.get();
  if (!st.analysis?.pool) return c.set({ error: COPY_MSG.batchNoPool });
  const platforms = st.batchPlatforms.slice(0, STUDIO_LIMITS.batchMax);
  if (!platforms.length) return c.set({ error: COPY_MSG.batchNone });
  c.set({ error: "", platformChosen: true });
  const names = platforms.map((id) => c.s.getPlatform(id).name);
  for (let i = 0; i < platforms.length; i++) {
    c.set({ batchNote: COPY_MSG.batchStep(i + 1, platforms.length, names[i]) });
    await generateCopies(c, platforms[i], STUDIO_LIMITS.batchLimit).catch(() => undefined);
  }
  c.set({ batchNote: "", batchOpen: false, note: COPY_MSG.batchDone(names.join(" / ")) });
  c.report(COPY_MSG.batchReport, 100);
}

export function toggleBatchPlatform(c: StudioController, id: string): void {
  const list = c.get().batchPlatforms;
  c.set({ batchPlatforms: list.includes(id) ? list.filter((p) => p !== id) : [...list, id] });
}

/** Rewrites the pool's titles with the model; the pool and selection stay on any failure. */
export async function retitle(c: StudioController): Promise<void> {
  const st = c.get();
  const a = st.analysis;
  const book = currentBook(st);
  if (!a?.pool || !book || st.retitling) return;
  c.set({ retitling: true });
  try {
    const pool = await c.s.retitleTopics(a.pool, book.title, a.category, st.quotePool, st.brief || a.brief);
    if (!pool) {
      c.set({ error: COPY_MSG.retitleNone });
      return;
    }
    const { source, persisted: _p, ...rest } = a;
    const next = c.s.setCurrentAnalysis({ ...rest, pool, at: c.s.now(), source });
    c.set({ analysis: next, selected: pool.items.slice(0, STUDIO_LIMITS.firstTopics).map((t) => t.id), copyTopicIds: {}, note: COPY_MSG.retitled, error: "" });
  } catch (err) {
    c.set({ error: COPY_MSG.retitleFailed(message(err)) });
  } finally {
    c.set({ retitling: false });
  }
}

export function toggleTopic(c: StudioController, id: string): void {
  const sel = c.get().selected;
  c.set({ selected: sel.includes(id) ? sel.filter((x) => x !== id) : [...sel, id] });
}

export function toggleAllTopics(c: StudioController): void {
  const st = c.get();
  const items = st.analysis?.pool.items ?? [];
  const all = items.length > 0 && items.every((t) => st.selected.includes(t.id));
  c.set({ selected: all ? [] : items.map((t) => t.id) });
}

/** A click on a topic's text: shows the copy written from it, else selects it. */
export function openTopic(c: StudioController, id: string): void {
  const st = c.get();
  const at = (st.copyTopicIds[st.platform] ?? []).indexOf(id);
  if (at >= 0 && st.copies[st.platform]?.[at]) return c.set({ index: at });
  if (!st.selected.includes(id)) c.set({ selected: [...st.selected, id] });
}

const localMidnight = (t: number) => {
  const d = new Date(t);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
};

/** Every copy of the current platform into the calendar, three a week from tomorrow. */
export function scheduleAll(c: StudioController): void {
  const st = c.get();
  const list = st.copies[st.platform] ?? [];
  if (!list.length) return c.set({ error: COPY_MSG.scheduleNone });
  const book = currentBook(st);
  const first = localMidnight(c.s.now()) + STUDIO_LIMITS.dayMs;
  list.forEach((copy, k) => {
    const edit = st.edits[`${st.platform}:${k}`];
    c.s.schedulePost({
      platform: st.platform,
      title: (edit?.title ?? copy.title) || book?.title || "未命名",
      bookId: st.bookId,
      bookTitle: book?.title ?? "",
      topicType: st.copyTopics[st.platform]?.[k] ?? "",
      date: first + k * STUDIO_LIMITS.weekStepMs,
    });
  });
  c.set({ note: COPY_MSG.scheduledAll(list.length), error: "" });
}

/** The shown copy into the calendar for today. */
export function scheduleShown(c: StudioController, hasImages: boolean): void {
  const st = c.get();
  const shown = shownCopy(st, c.s.withBrandTag);
  if (!shown) return;
  const book = currentBook(st);
  c.s.schedulePost({
    platform: st.platform,
    title: shown.title || book?.title || "未命名",
    bookId: st.bookId,
    bookTitle: book?.title ?? "",
    topicType: st.copyTopics[st.platform]?.[st.index] ?? "",
    hasImages,
  });
  c.set({ note: COPY_MSG.scheduledOne });
}

/** The shown copy into the article store under its position's id. */
export function saveShown(c: StudioController): void {
  const st = c.get();
  const shown = shownCopy(st, c.s.withBrandTag);
  if (!shown) return;
  saveArticle(c, st.platform, st.index, shown);
  c.set({ note: COPY_MSG.saved });
  c.setFlag("saved");
}

export type { StudioState };
