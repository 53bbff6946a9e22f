import type { BookMeta } from "../types";

export interface MenuState {
  book: BookMeta;
  x: number;
  y: number;
}

export interface ContextMenuProps {
  menu: MenuState;
  phone: boolean;
  onOpen(book: BookMeta): void;
  onExport(bookId: string): void;
  onRemove(book: BookMeta): void;
  onClose(): void;
}

/** The card menu: a pop-up at the pointer on the desktop, a bottom sheet on phones. */
export function ContextMenu({ menu, phone, onOpen, onExport, onRemove, onClose }: ContextMenuProps) {
  const style = phone ? undefined : { left: menu.x, top: menu.y };
  const act = (fn: () => void) => () => {
    fn();
    onClose();
  };
  return (
    <div className={phone ? "ctx-menu sheet" : "ctx-menu"} role="menu" style={style} onClick={(e) => e.stopPropagation()}>
      <button type="button" role="menuitem" onClick={act(() => onOpen(menu.book))}>
        继续阅读
      </button>
      <button type="button" role="menuitem" className="accent" onClick={act(() => onOpen(menu.book))}>
        AI 拆书
      </button>
      <button type="button" role="menuitem" onClick={act(() => onExport(menu.book.id))}>
        导出本书批注
      </button>
      <button type="button" role="menuitem" className="danger" onClick={act(() => onRemove(menu.book))}>
        从书架移除
      </button>
    </div>
  );
}
