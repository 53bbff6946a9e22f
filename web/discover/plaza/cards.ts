// Share-plaza cards: ids, avatar colours, relative times, the nickname, the sample cards, publishing from
// marks, and the share pack that moves a user's cards between devices.
import type { BookMeta, Mark, PlazaComment, PlazaShare, PlazaShareKind } from "../../store";
import { defaultStorage, readText, writeText, type StorageLike } from "../../store/localKeys";

export const NICKNAME_KEY = "qm.nickname";
export const SEEDED_KEY = "qm.seeded";
export const DEFAULT_NICKNAME = "我";
export const SHARE_PACK_FILE = "quillmar-share.json";

export const AVATAR_COLORS = ["#c8884a", "#5a9bd4", "#7bbf6a", "#c77d9a", "#8a7bd4", "#d4a85a", "#5ab0a0"] as const;

/** The same nickname always gets the same colour: a 31-hash over UTF-16 units read as signed 32-bit. */
export function avatarColorFor(name: string): string {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = (Math.imul(h, 31) + name.charCodeAt(i)) | 0;
  return AVATAR_COLORS[Math.abs(h) % AVATAR_COLORS.length];
}

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

export function relativeTime(t: number, now = Date.now()): string {
  const ago = now - t;
  if (ago < MINUTE) return "刚刚";
  if (ago < HOUR) return Math.floor(ago / MINUTE) + " 分钟前";
  if (ago < DAY) return Math.floor(ago / HOUR) + " 小时前";
  if (ago < 30 * DAY) return Math.floor(ago / DAY) + " 天前";
  return new Date(t).toLocaleDateString("zh-CN");
}

/** prefix + time in base 36 + "_" + four random base-36 characters. */
export function shareId(prefix: "sh_" | "imp_", now = Date.now(), random = Math.random): string {
  let tail = "";
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return prefix + now.toString(36) + "_" + tail;
}

/** A new id not yet in `taken` (a repeated random tail gets a counter). */
function uniqueId(make: () => string, taken: Set<string>): string {
  let id = make();
  for (let n = 2; taken.has(id); n++) id = make() + (n > 3 ? "_" + n : "");
  taken.add(id);
  return id;
}

export const commentId = (now = Date.now()) => "c_" + now.toString(36);

export function readNickname(storage: StorageLike | null = defaultStorage()): string {
  return readText(storage, NICKNAME_KEY) || DEFAULT_NICKNAME;
}

export function writeNickname(name: string, storage: StorageLike | null = defaultStorage()): string {
  const stored = name.trim() || DEFAULT_NICKNAME;
  writeText(storage, NICKNAME_KEY, stored);
  return stored;
}

// ---- samples

const SAMPLES: [author: string, bookTitle: string, bookAuthor: string, excerpt: string, comment: string][] = [
  ["林间读者", "活着", "余华", "人是为活着本身而活着，而不是为了活着之外的任何事物所活着。", "读到这句停了很久，简单的话最有力量。"],
  ["南山", "百年孤独", "加西亚·马尔克斯", "生命中曾经有过的所有灿烂，终究都需要用寂寞来偿还。", "划下这句，像给自己的一个提醒。"],
  ["青柠", "平凡的世界", "路遥", "生活不能等待别人来安排，要自己去争取和奋斗。", "孙少平的倔强，每次读都有新的感受。"],
  ["阿舟", "围城", "钱锺书", "婚姻是一座围城，城外的人想进去，城里的人想出来。", "钱先生的比喻，放到今天依然贴切。"],
  ["晚风", "小王子", "圣埃克苏佩里", "真正重要的东西，用眼睛是看不见的，要用心去看。", "每隔几年重读一次，都像第一次读。"],
  ["书虫小白", "人类简史", "尤瓦尔·赫拉利", "虚构的故事让大批陌生人能够合作。", "一句话讲清了文明的底层逻辑。"],
];
const SAMPLE_COLORS = ["yellow", "blue", "green", "red", "yellow", "blue"];
const SAMPLE_HOURS = [5, 26, 50, 73, 120, 200];
const SAMPLE_LIKES = [42, 88, 31, 57, 64, 39];

export function sampleShares(now = Date.now()): PlazaShare[] {
  return SAMPLES.map(([author, bookTitle, bookAuthor, excerpt, comment], i) => {
    const comments: PlazaComment[] =
      i === 0
        ? [{ id: commentId(now - 3 * HOUR), author: "路过的猫", text: "同感，这本书值得反复读。", createdAt: now - 3 * HOUR }]
        : i === 2
          ? [
              { id: commentId(now - 40 * HOUR), author: "晨读", text: "少平和少安兄弟俩都让人佩服。", createdAt: now - 40 * HOUR },
              { id: commentId(now - 20 * HOUR), author: "小满", text: "这本书陪我度过了高三。", createdAt: now - 20 * HOUR },
            ]
          : [];
    return {
      id: "seed_" + (i + 1),
      author,
      avatarColor: avatarColorFor(author),
      bookTitle,
      bookAuthor,
      kind: i % 2 === 0 ? "note" : "highlight",
      excerpt,
      comment,
      color: SAMPLE_COLORS[i],
      createdAt: now - SAMPLE_HOURS[i] * HOUR,
      likes: SAMPLE_LIKES[i],
      liked: false,
      mine: false,
      seed: true,
      comments,
    };
  });
}

export interface ShareRepo {
  listShares(): PlazaShare[];
  saveShares(list: PlazaShare[]): void;
}

/** Places the samples beside the stored cards the first time the plaza is shown on this profile. */
export function seedOnce(repo: ShareRepo, storage: StorageLike | null = defaultStorage(), now = Date.now()): boolean {
  if (readText(storage, SEEDED_KEY) === "1") return false;
  const stored = repo.listShares();
  const have = new Set(stored.map((s) => s.id));
  repo.saveShares([...stored, ...sampleShares(now).filter((s) => !have.has(s.id))]);
  writeText(storage, SEEDED_KEY, "1");
  return true;
}

// ---- publishing

export interface PublishInput {
  nickname: string;
  book: Pick<BookMeta, "title" | "author"> | null;
  marks: Mark[];
  text: string;
  now?: number;
  random?: () => number;
}

/** One card per ticked mark, or one review card for a text alone; none when there is neither. */
export function publishCards({ nickname, book, marks, text, now = Date.now(), random = Math.random }: PublishInput): PlazaShare[] {
  const author = nickname.trim() || DEFAULT_NICKNAME;
  const base = {
    author,
    avatarColor: avatarColorFor(author),
    bookAuthor: book?.author ?? "",
    createdAt: now,
    likes: 0,
    liked: false,
    mine: true,
    seed: false,
    comments: [] as PlazaComment[],
  };
  const ids = new Set<string>();
  const freshId = () => uniqueId(() => shareId("sh_", now, random), ids);
  if (marks.length > 0) {
    return marks.map((m) => {
      const note = (m.note ?? "").trim();
      const kind: PlazaShareKind = note ? "note" : "highlight";
      return { ...base, id: freshId(), bookTitle: book?.title ?? "我的读书", kind, excerpt: note || m.text, comment: text, color: m.color };
    });
  }
  if (!text.trim()) return [];
  return [{ ...base, id: freshId(), bookTitle: book?.title ?? "我的读书随想", kind: "review", excerpt: "", comment: text }];
}

// ---- the share pack

export interface SharePack {
  app: "Quillmar";
  version: 1;
  exportedAt: number;
  cards: PlazaShare[];
}

export function makeSharePack(cards: PlazaShare[], now = Date.now()): string {
  const pack: SharePack = { app: "Quillmar", version: 1, exportedAt: now, cards: cards.filter((c) => c.mine) };
  return JSON.stringify(pack, null, 2);
}

export class SharePackError extends Error {}

const KINDS: readonly string[] = ["highlight", "note", "review"];
const textOf = (v: unknown): string => (typeof v === "string" ? v : "");
const timeOf = (v: unknown, now: number): number => (typeof v === "number" && Number.isFinite(v) ? v : now);
const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function readComment(v: unknown, now: number): PlazaComment | null {
  if (!isRecord(v)) return null;
  return { id: textOf(v.id) || commentId(now), author: textOf(v.author), text: textOf(v.text), createdAt: timeOf(v.createdAt, now) };
}

/** A card from a pack, made whole: every field the table needs has a value of its type. */
export function readPackCard(v: unknown, now: number, random = Math.random): PlazaShare | null {
  if (!isRecord(v)) return null;
  const author = textOf(v.author);
  const likes = typeof v.likes === "number" && Number.isFinite(v.likes) && v.likes > 0 ? Math.floor(v.likes) : 0;
  const card: PlazaShare = {
    id: shareId("imp_", now, random),
    author,
    avatarColor: textOf(v.avatarColor) || avatarColorFor(author),
    bookTitle: textOf(v.bookTitle),
    bookAuthor: textOf(v.bookAuthor),
    kind: KINDS.includes(textOf(v.kind)) ? textOf(v.kind) : "review",
    excerpt: textOf(v.excerpt),
    comment: textOf(v.comment),
    createdAt: timeOf(v.createdAt, now),
    likes,
    liked: false,
    mine: false,
    seed: false,
    comments: Array.isArray(v.comments) ? v.comments.map((c) => readComment(c, now)).filter((c): c is PlazaComment => c !== null) : [],
  };
  if (typeof v.color === "string") card.color = v.color;
  return card;
}

/** The cards of a pack's text, each with a new id; fails with SharePackError when the text is not JSON. */
export function readSharePack(text: string, now = Date.now(), random = Math.random): PlazaShare[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new SharePackError("分享包解析失败");
  }
  const cards = isRecord(parsed) && Array.isArray(parsed.cards) ? parsed.cards : [];
  const out: PlazaShare[] = [];
  const ids = new Set<string>();
  for (const c of cards) {
    const card = readPackCard(c, now, random);
    if (!card) continue;
    card.id = uniqueId(() => shareId("imp_", now, random), ids);
    out.push(card);
  }
  return out;
}
