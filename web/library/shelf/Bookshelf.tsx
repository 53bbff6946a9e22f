import { useCallback, useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { droppedFilePaths } from "../../host/droppedPaths";
import { Icon } from "../../ui/Icon";
import { usePhoneLayout } from "../../ui/usePhoneLayout";
import type { BookMeta } from "../types";
import { ContextMenu, type MenuState } from "./ContextMenu";
import { useBookHealth, useFileDrag, useImportProgress, useStorageWarning } from "./hooks";
import { OpenBookFly, type FlyRect } from "./OpenBookFly";
import { useProgressiveList } from "./progressive";
import { RecentBooks } from "./RecentBooks";
import { useShelfServices } from "./services";
import { ShelfCard } from "./ShelfCard";
import { filterBooks, removeConfirmText, removeShelfBook } from "./shelfLogic";
import "./shelf.css";

export interface BookshelfProps {
  books: BookMeta[];
  q: string;
  onBooks(): void;
  onOpen(book: BookMeta): void;
  onExport(bookId: string): void;
  onBatchAnalyze(): void;
  onQ(text: string): void;
  onOpenSync(): void;
  onOpenCreatorTools?(): void;
}

const CENTER_BOX = () => ({ x: window.innerWidth / 2 - 40, y: window.innerHeight / 2 - 56, w: 80, h: 112 });

export function Bookshelf(props: BookshelfProps) {
  const { books, q, onBooks, onOpen, onExport, onBatchAnalyze, onQ, onOpenSync, onOpenCreatorTools } = props;
  const svc = useShelfServices();
  const phone = usePhoneLayout();
  const dragging = useFileDrag();
  const health = useBookHealth(books, svc);
  const progress = useImportProgress(svc);
  const [warning, setWarning] = useStorageWarning(books.length, svc);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [importing, setImporting] = useState(false);
  const importingRef = useRef(false);
  const [searchOpen, setSearchOpen] = useState(false);
  const [moreOpen, setMoreOpen] = useState(false);
  const [fly, setFly] = useState<{ rect: FlyRect; book: BookMeta } | null>(null);

  const shown = useMemo(() => filterBooks(books, q), [books, q]);
  const rendered = useProgressiveList(shown);
  const progressById = useMemo(() => new Map(books.map((b) => [b.id, svc.getProgress(b.id) ?? undefined])), [books, svc]);

  const runImport = useCallback(
    async (work: () => Promise<number>) => {
      if (importingRef.current) return;
      importingRef.current = true;
      setImporting(true);
      try {
        if ((await work()) > 0) onBooks();
      } finally {
        importingRef.current = false;
        setImporting(false);
      }
    },
    [onBooks],
  );
  const dialogImport = () => void runImport(() => svc.openImportDialog());

  const open = (book: BookMeta, rect: FlyRect) => {
    setFly({ rect, book });
    onOpen(book);
  };
  const openFromCard = (book: BookMeta, card: HTMLElement) => {
    const r = card.getBoundingClientRect();
    open(book, { x: r.left, y: r.top, w: r.width, h: r.height });
  };
  const remove = (book: BookMeta) => {
    if (!svc.confirm(removeConfirmText(book.title))) return;
    removeShelfBook(book, {
      queueBookDeletes: svc.queueBookDeletes,
      removeBook: svc.removeBook,
      removeFile: svc.removeFile,
      onBooks,
    });
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    const files = Array.from(e.dataTransfer?.files ?? []);
    if (files.length) {
      void runImport(() => svc.importFiles(files));
      return;
    }
    const paths = droppedFilePaths(e.dataTransfer);
    if (paths.length) void runImport(() => svc.importPaths(paths));
  };
  const cleanup = async () => {
    if ((await svc.cleanupOrphans()) > 0) {
      setWarning(null);
      onBooks();
    }
  };
  const endFly = useCallback(() => setFly(null), []);

  const rootClass = ["library", dragging && "dragging", searchOpen && "searching"].filter(Boolean).join(" ");

  return (
    <div className={rootClass} onClick={() => setMenu(null)}>
      {phone && !searchOpen && (
        <PhoneHead
          open={moreOpen}
          setOpen={setMoreOpen}
          onSearch={() => setSearchOpen(true)}
          onImport={dialogImport}
          onBatchAnalyze={onBatchAnalyze}
          onOpenCreatorTools={onOpenCreatorTools}
          onOpenSync={onOpenSync}
        />
      )}
      {phone && searchOpen && (
        <div className="shelf-search-row">
          <input
            className="shelf-search"
            data-testid="shelf-search"
            autoFocus
            placeholder="搜索书名…"
            value={q}
            onChange={(e) => onQ(e.target.value)}
          />
          <button
            type="button"
            className="shelf-search-x"
            aria-label="关闭搜索"
            onClick={() => {
              onQ("");
              setSearchOpen(false);
            }}
          >
            ✕
          </button>
        </div>
      )}
      <RecentBooks books={books} onOpen={onOpen} />
      {warning && (
        <div className="shelf-alert" role="status" data-testid="storage-warning">
          <span>{warning}</span>
          <button type="button" data-testid="storage-cleanup" onClick={() => void cleanup()}>
            清理无效数据
          </button>
          <button type="button" aria-label="关闭提示" onClick={() => setWarning(null)}>
            ×
          </button>
        </div>
      )}
      {progress && (
        <div className="shelf-progress" role="status" data-testid="import-progress">
          <span>{progress.text}</span>
          <div className="sp-track">
            {progress.ratio >= 0 ? (
              <i style={{ width: `${Math.round(progress.ratio * 100)}%` }} />
            ) : (
              <i className="indeterminate" />
            )}
          </div>
        </div>
      )}
      <div className="shelf-bar">
        <span data-testid="shelf-count">{shown.length} 本</span>
        <button type="button" className="shelf-hint" data-testid="shelf-dropzone" onClick={dialogImport}>
          {importing ? "导入中…" : "拖拽 PDF / EPUB / TXT 到此处，或点击导入"}
        </button>
      </div>
      {shown.length > 0 ? (
        <div className="shelf" data-testid="shelf-grid">
          {rendered.map((b) => (
            <ShelfCard
              key={b.id}
              book={b}
              progress={progressById.get(b.id)}
              problem={health.get(b.id)}
              phone={phone}
              onOpen={openFromCard}
              onMenu={(book, x, y) => setMenu({ book, x, y })}
            />
          ))}
        </div>
      ) : (
        <div className="shelf-empty" data-testid="shelf-empty">
          <button
            type="button"
            className="empty-import"
            aria-label="导入你的第一本书"
            onClick={() =>
              void svc
                .openImportDialog()
                .catch(() => 0)
                .then(() => onBooks())
            }
          >
            ＋
          </button>
          {q.trim() ? (
            <p>没有匹配「{q.trim()}」的书</p>
          ) : (
            <>
              <p className="empty-title">书架还是空的</p>
              <p>导入你的第一本书，开始阅读</p>
            </>
          )}
        </div>
      )}
      {dragging && (
        <div className="drop-overlay" onDrop={onDrop} onDragOver={(e) => e.preventDefault()}>
          <div className="drop-box">
            <Icon name="inbox" size={26} />
            <span>松手即可导入</span>
          </div>
        </div>
      )}
      {menu && (
        <ContextMenu
          menu={menu}
          phone={phone}
          onOpen={(book) => open(book, CENTER_BOX())}
          onExport={onExport}
          onRemove={remove}
          onClose={() => setMenu(null)}
        />
      )}
      {fly && <OpenBookFly rect={fly.rect} book={fly.book} onDone={endFly} />}
    </div>
  );
}

interface PhoneHeadProps {
  open: boolean;
  setOpen(open: boolean): void;
  onSearch(): void;
  onImport(): void;
  onBatchAnalyze(): void;
  onOpenCreatorTools?(): void;
  onOpenSync(): void;
}

function PhoneHead({ open, setOpen, onSearch, onImport, onBatchAnalyze, onOpenCreatorTools, onOpenSync }: PhoneHeadProps) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const outside = (e: PointerEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    window.addEventListener("pointerdown", outside);
    return () => window.removeEventListener("pointerdown", outside);
  }, [open, setOpen]);
  const item = (label: string, fn: () => void, testid?: string) => (
    <button
      type="button"
      role="menuitem"
      data-testid={testid}
      onClick={(e) => {
        e.stopPropagation();
        setOpen(false);
        fn();
      }}
    >
      {label}
    </button>
  );
  return (
    <div className="shelf-head">
      <div className="sh-more" ref={box}>
        <button
          type="button"
          className="sh-btn"
          aria-label="更多"
          data-testid="shelf-more"
          onClick={(e) => {
            e.stopPropagation();
            setOpen(!open);
          }}
        >
          <span className="dots" aria-hidden="true">
            <i />
            <i />
            <i />
          </span>
        </button>
        {open && (
          <div className="sh-menu" role="menu" data-testid="shelf-more-menu">
            {item("搜索书名", onSearch)}
            {item("导入本地书", onImport)}
            {item("批量拆书", onBatchAnalyze, "batch-analyze")}
            {onOpenCreatorTools && item("创作者工具", onOpenCreatorTools, "open-creator-tools")}
            {item("本地书云同步", onOpenSync)}
          </div>
        )}
      </div>
    </div>
  );
}
