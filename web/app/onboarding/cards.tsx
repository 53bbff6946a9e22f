// The cards of the first-start guide, in order: title, body paragraphs, and the label of the forward button.
import type { ReactNode } from "react";

export interface GuideCard {
  title: string;
  lines: ReactNode[];
  next: string;
}

export const GUIDE_CARDS: GuideCard[] = [
  {
    title: "欢迎使用 Quillmar",
    lines: ["本地读书器 · 全离线 · 不上传你的书。首版支持 PDF / EPUB / TXT / Markdown / DOCX 五种格式。"],
    next: "下一步",
  },
  {
    title: "① 拖入或点选导入书籍",
    lines: ['在「书架」里把 PDF / EPUB / TXT / DOCX / Markdown 拖到拖入区，或点"导入书籍"选择。文件只存在本机浏览器存储里，刷新不丢。'],
    next: "下一步",
  },
  {
    title: "② 书城 / 广场 / 书架",
    lines: [
      "顶部三标签：",
      "· 书架：本地书籍管理",
      "· 书城：在线检索（古登堡英文经典 + 开放图书馆中文书 + 维基文库中文公版古籍）",
      "· 广场：分享你的划线与读书心得",
    ],
    next: "下一步",
  },
  {
    title: "③ 划线 · 笔记 · 书签 · 搜索",
    lines: [
      "进入阅读后：",
      '· 右上"划线"→ 拖拽选字 → 四色高亮 / 写笔记',
      '· "书签"→ 收藏当前页（锚定段落文本，改字号不漂移）',
      '· "搜索"→ 全文检索，命中页橙色高亮',
      <>
        · <code>?</code> 键 → 随时打开快捷键速查
      </>,
    ],
    next: "开始阅读",
  },
];
