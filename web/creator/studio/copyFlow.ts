// Topics, copies and scheduling: picking topics, writing one copy per topic with the model (retried once
// with a rewrite demand), the batch over several platforms, re-titling the pool, the publish calendar and
// the article store.
import type { StudioController } from "./controller";
import { STUDIO_LIMITS } from "./messages";
import type { Copy, CopyRequest, Topic } from "./types";
import { currentBook, shownCopy, type StudioState } from "./state";

export const COPY_MSG = {
  noTopics: (name: string) => `请先勾选适合「${name}」的选题（当前选中 0 条）`,
  writing: (name: string, i: number, n: number, type: string) => `正在写${name}第 ${i}/${n} 条：${type}…`,
  writingReport: (name: string, i: number, n: number) => `正在写${name}文案 ${i}/${n}`,
  system: (name: string) => `你是${name}读书内容创作者。严格只输出一个 JSON 对象，不要解释、不要 markdown 围栏。`,
  rewrite: "【重写要求】上一版写成了论文批注（出现「隐含前提 / 作者假设 / 论证」等字眼），完全不能用。这次必须第一人称口语：从「我以前也这样」的具体场景写起，全篇不许出现学术批注腔。",
  critique: "正文写成了论文批注，不是能发的小红书文案",
  skipped: (i: number, type: string, why: string) => `第 ${i} 条（${type}）没生成成功：${why}。已跳过、没有写入垃圾稿，可再点「重新生成文案」。`,
  done: (name: string, n: number) => `${name}文案完成，共 ${n} 条`,
  doneReport: (name: string) => `${name}文案已完成`,
  untitledArticle: "未命名文章",
  batchNoPool: "请先拆解，产出选题池后再批量出稿",
  batchNone: "请至少勾选一个平台",
  batchStep: (i: number, n: number, name: string) => `批量 ${i}/${n}：${name}`,
  batchDone: (names: string) => `批量出稿完成：${names}（每个平台各 3 条，可在上方切换查看）`,
  batchReport: "批量出稿完成",
  retitleNone: "重拟选题失败：模型没给出合格标题（要求含具体的人和场景），已保留原选题，可稍后再试。",
  retitleFailed: (m: string) => `重拟选题失败：${m}`,
  retitled: "选题已按「人群 × 场景」重拟，勾选后即可出稿",
  scheduleNone: "先在当前平台生成文案，才能批量排期",
  scheduledAll: (n: number) => `已把 ${n} 条按「每周 3 篇」排进发布日历，去「发布日历」看排期`,
  scheduledOne: "已排进发布日历（默认今天）；发完在「发布日历」里标记已发并填数据",
  saved: "已存入资料库（可在「资料库」里继续编辑或删除）",
} as const;

const message = (err: unknown) => (err instanceof Error ? err.message : String(err));

export const suits = (topic: Pick<Topic, "platform">, platform: string) =>
  platform === "douyin" ? topic.platform === "douyin" || topic.platform === "both" : topic.platform === "xhs" || topic.platform === "both";

export const articleId = (bookId: string, platform: string, index: number) => `${bookId || "unknown"}:${platform}:${index}`;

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
  const book = currentBook(now);
  written.forEach(({ copy }, k) => {
    const id = articleId(now.bookId, platform, k);
    const stamp = s.now();
    s.upsertArticle({
      id,
      bookId: now.bookId,
      bookTitle: book?.title ?? "",
      platform,
      platformName: p.name,
      title: copy.title || book?.title || COPY_MSG.untitledArticle,
      body: copy.body,
      tags: copy.tags,
      hasImages: now.flags.art,
      createdAt: s.getArticle(id)?.createdAt ?? stamp,
      updatedAt: stamp,
    });
  });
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
  const book = currentBook(st);
  const id = articleId(st.bookId, st.platform, st.index);
  const now = c.s.now();
  c.s.upsertArticle({
    id,
    bookId: st.bookId,
    bookTitle: book?.title ?? "",
    platform: st.platform,
    platformName: c.s.getPlatform(st.platform).name,
    title: shown.title || book?.title || COPY_MSG.untitledArticle,
    body: shown.body,
    tags: shown.tags,
    hasImages: st.flags.art,
    createdAt: c.s.getArticle(id)?.createdAt ?? now,
    updatedAt: now,
  });
  c.set({ note: COPY_MSG.saved });
  c.setFlag("saved");
}

export type { StudioState };
