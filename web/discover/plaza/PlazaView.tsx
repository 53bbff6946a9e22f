// The "plaza" page: a local feed of reading cards with likes, comments, the user's own cards, and a share
// pack to move them between devices. Cards live in the store's `shares` table.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { BookMeta, Mark, PlazaShare } from "../../store";
import { FilePicker } from "../../ui/FilePicker";
import { Icon } from "../../ui/Icon";
import { useToast } from "../useToast";
import { commentId, makeSharePack, readNickname, readSharePack, relativeTime, seedOnce, SHARE_PACK_FILE, writeNickname } from "./cards";
import { ShareComposer } from "./ShareComposer";
import "./plaza.css";

export interface PlazaRepo {
  listShares(): PlazaShare[];
  saveShares(list: PlazaShare[]): void;
  addShare(share: PlazaShare): void;
  updateShare(share: PlazaShare): void;
  removeShare(id: string): void;
  listBooks(): BookMeta[];
  listMarks(bookId: string): Mark[];
}

export interface PlazaViewProps {
  onOpenBook(title: string): void;
  q?: string;
  repo: PlazaRepo;
  /** Hands a finished file to the user (a browser download). */
  saveFile?(name: string, blob: Blob): void;
}

export function downloadFile(name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/** The card's searchable text: excerpt, comment, book, author, nickname and comment texts. */
const haystack = (c: PlazaShare) =>
  [c.excerpt, c.comment, c.bookTitle, c.bookAuthor, c.author, ...(c.comments ?? []).map((x) => x.text)].join(" ").toLowerCase();

export function PlazaView({ onOpenBook, q = "", repo, saveFile = downloadFile }: PlazaViewProps) {
  const [shares, setShares] = useState<PlazaShare[]>(() => {
    seedOnce(repo);
    return repo.listShares();
  });
  const [mineOnly, setMineOnly] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [composing, setComposing] = useState(false);
  const [toast, showToast] = useToast();
  const fileInput = useRef<HTMLInputElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const reload = useCallback(() => setShares(repo.listShares()), [repo]);

  // a press outside the menu closes it
  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (e: PointerEvent) => {
      if (!menuRef.current?.contains(e.target as Node)) setMenuOpen(false);
    };
    window.addEventListener("pointerdown", onDown);
    return () => window.removeEventListener("pointerdown", onDown);
  }, [menuOpen]);

  const search = q.trim().toLowerCase();
  const feed = useMemo(
    () => shares.filter((c) => (!mineOnly || c.mine) && (!search || haystack(c).includes(search))),
    [shares, mineOnly, search],
  );

  const update = (card: PlazaShare) => {
    repo.updateShare(card);
    reload();
  };

  const publish = (cards: PlazaShare[], nickname: string) => {
    writeNickname(nickname);
    for (const c of cards) repo.addShare(c);
    setMineOnly(true);
    setComposing(false);
    reload();
    showToast("已发布 " + cards.length + " 条分享");
  };

  const exportMine = () => {
    setMenuOpen(false);
    const mine = shares.filter((c) => c.mine);
    saveFile(SHARE_PACK_FILE, new Blob([makeSharePack(mine)], { type: "application/json" }));
    showToast("已导出 " + mine.length + " 条我的分享");
  };

  const importPack = async (file: File) => {
    try {
      const cards = readSharePack(await file.text());
      repo.saveShares([...cards, ...repo.listShares()]);
      reload();
      showToast("已导入 " + cards.length + " 条分享");
    } catch {
      showToast("分享包解析失败");
    }
  };

  const emptyText = search
    ? "没有匹配「" + q.trim() + "」的分享"
    : mineOnly
      ? '还没有分享，点右上角"分享读书"从你的划线/笔记生成一张卡片吧。'
      : "广场空空如也";

  return (
    <div className="plaza" data-testid="plaza">
      <div className="plaza-bar">
        <h2>{mineOnly ? "我的分享" : "书友广场"}</h2>
        <div className="plaza-tools" ref={menuRef}>
          <button
            className={"sh-btn plaza-share" + (mineOnly ? " on" : "")}
            aria-label="分享与导入"
            title="分享与导入"
            data-testid="plaza-share"
            onClick={() => setMenuOpen((o) => !o)}
          >
            <Icon name="heart" size={18} />
          </button>
          {menuOpen && (
            <div className="plaza-menu" data-testid="plaza-menu">
              <button
                onClick={() => {
                  setMenuOpen(false);
                  setComposing(true);
                }}
              >
                分享读书
              </button>
              <button
                data-testid="plaza-menu-mine"
                onClick={() => {
                  setMenuOpen(false);
                  setMineOnly((m) => !m);
                }}
              >
                {mineOnly ? "返回广场" : "我的分享"}
              </button>
              <button onClick={exportMine}>导出分享包</button>
              <button
                onClick={() => {
                  setMenuOpen(false);
                  fileInput.current?.click();
                }}
              >
                导入分享包
              </button>
            </div>
          )}
          <FilePicker ref={fileInput} accept=".json" testId="plaza-import-input" onFile={(f) => void importPack(f)} />
        </div>
      </div>
      <div className="plaza-feed">
        {feed.length === 0 && <div className="empty">{emptyText}</div>}
        {feed.map((c) => (
          <PlazaCard
            key={c.id}
            card={c}
            onOpenBook={onOpenBook}
            onChange={update}
            onDelete={() => {
              repo.removeShare(c.id);
              reload();
            }}
          />
        ))}
      </div>
      {composing && <ShareComposer library={repo} onClose={() => setComposing(false)} onPublish={publish} />}
      {toast && <div className="toast">{toast}</div>}
    </div>
  );
}

interface PlazaCardProps {
  card: PlazaShare;
  onOpenBook(title: string): void;
  onChange(card: PlazaShare): void;
  onDelete(): void;
}

function PlazaCard({ card: c, onOpenBook, onChange, onDelete }: PlazaCardProps) {
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState("");
  const comments = c.comments ?? [];
  const send = () => {
    const text = draft.trim();
    if (!text) return;
    const now = Date.now();
    onChange({ ...c, comments: [...comments, { id: commentId(now), author: readNickname(), text, createdAt: now }] });
    setDraft("");
  };
  return (
    <article className="plaza-card" data-testid="plaza-card" data-share-id={c.id}>
      <div className="plaza-head">
        <span className="avatar" style={{ background: c.avatarColor }}>
          {Array.from(c.author)[0] ?? "?"}
        </span>
        <span className="plaza-nick">{c.author}</span>
        <span className="plaza-time">{relativeTime(c.createdAt)}</span>
        {c.seed && <span className="seed-tag">社区</span>}
      </div>
      <button className="plaza-book" onClick={() => onOpenBook(c.bookTitle)}>
        {"在读《" + c.bookTitle + "》" + (c.bookAuthor ? " · " + c.bookAuthor : "")}
      </button>
      {c.excerpt && <blockquote className={"plaza-quote" + (c.color ? " c-" + c.color : "")}>{c.excerpt}</blockquote>}
      {c.comment && <p className="plaza-comment">{c.comment}</p>}
      <div className="plaza-actions">
        <button
          className={"pa like" + (c.liked ? " on" : "")}
          data-testid="plaza-like"
          onClick={() => onChange({ ...c, liked: !c.liked, likes: Math.max(0, c.likes + (c.liked ? -1 : 1)) })}
        >
          <Icon name="heart" size={16} /> {c.likes}
        </button>
        <button className="pa" data-testid="plaza-comments" onClick={() => setOpen((o) => !o)}>
          <Icon name="chat" size={16} /> {comments.length}
        </button>
        {c.mine && (
          <button className="pa danger" onClick={onDelete}>
            删除
          </button>
        )}
      </div>
      {open && (
        <div className="plaza-comments">
          {comments.length === 0 ? (
            <div className="pc-empty">还没有评论，来抢沙发～</div>
          ) : (
            <>
              {comments.slice(0, 2).map((x) => (
                <div key={x.id} className="pc-row">
                  <b>{x.author}</b>
                  <span>{x.text}</span>
                  <time>{relativeTime(x.createdAt)}</time>
                </div>
              ))}
              {comments.length > 2 && <div className="pc-more">{"还有 " + (comments.length - 2) + " 条评论…"}</div>}
            </>
          )}
          <div className="pc-input">
            <input value={draft} placeholder="写评论…" onChange={(e) => setDraft(e.target.value)} onKeyDown={(e) => e.key === "Enter" && send()} />
            <button className="btn" onClick={send}>
              发送
            </button>
          </div>
        </div>
      )}
    </article>
  );
}
