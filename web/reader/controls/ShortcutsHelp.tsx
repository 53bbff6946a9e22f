// The keyboard shortcuts card, opened with "?" anywhere in the reader.
export interface ShortcutsHelpProps {
  open: boolean;
  onClose(): void;
}

export const SHORTCUT_SECTIONS: { title: string; rows: [string, string][] }[] = [
  {
    title: "翻页",
    rows: [
      ["← / →", "上一页 / 下一页"],
      ["Space / Enter", "下一页"],
      ["PgUp / PgDn", "上一页 / 下一页"],
      ["Home / End", "跳到首末页"],
      ["滚轮", "翻页"],
      ["点击左右半区", "翻页"],
      ["按住页面拖拽", "跟手翻动"],
      ["双页模式", "点击左/右半页翻动整跨页"],
    ],
  },
  {
    title: "面板",
    rows: [
      ["Esc", "逐层关闭面板 / 选区 / 笔记 / 划线模式"],
      ["Esc（在书架）", "返回书架"],
      ["?", "打开 / 关闭本速查面板"],
    ],
  },
  {
    title: "缩放与版式",
    rows: [
      ["+ / -", "放大 / 缩小（步进 15%）"],
      ["0", "回到「适应页面」"],
      ["Ctrl/⌘ + 滚轮", "以光标为锚点缩放"],
    ],
  },
  {
    title: "标注与笔记",
    rows: [
      ["划线模式 + 拖拽选字", "选中后弹出四色高亮 / 写笔记"],
      ["Ctrl/Cmd + Enter", "在笔记编辑框保存笔记"],
      ["PDF「文本」按钮", "重排为文本：任意字号 / 夜间主题 / 窄屏可读"],
    ],
  },
  {
    title: "书架",
    rows: [
      ["拖拽文件到书架", "批量导入 PDF / EPUB / TXT / DOCX / MD"],
      ["右键书卡", "从书架移除（原文件不动）"],
    ],
  },
];

export function ShortcutsHelp({ open, onClose }: ShortcutsHelpProps) {
  if (!open) return null;
  return (
    <div className="kb-mask" onClick={onClose}>
      <div className="kb-card" role="dialog" aria-label="快捷键速查" onClick={(e) => e.stopPropagation()}>
        <div className="kb-head">
          <h3>快捷键速查</h3>
          <button type="button" className="kb-close" title="关闭 (Esc)" onClick={onClose}>
            ×
          </button>
        </div>
        <div className="kb-grid">
          {SHORTCUT_SECTIONS.map((s) => (
            <section key={s.title} className="kb-section">
              <h4>{s.title}</h4>
              {s.rows.map(([key, what]) => (
                <div key={key} className="kb-row">
                  <kbd>{key}</kbd>
                  <span>{what}</span>
                </div>
              ))}
            </section>
          ))}
        </div>
        <div className="kb-foot">
          提示：在阅读器任意位置按 <kbd>?</kbd> 都能再次打开本面板。
        </div>
      </div>
    </div>
  );
}
