// The studio's texts, storage keys and limits.

export const STUDIO_KEYS = {
  task: (bookId: string) => `qm.creator.task.${bookId}`,
  copies: (bookId: string) => `qm.creator.copies.${bookId}`,
  scope: "qm.creator.scope",
} as const;

export const STUDIO_LIMITS = {
  defaultScope: 12,
  quotePool: 20,
  doubts: 6,
  firstTopics: 5,
  pollMs: 2000,
  retryAttempts: 4,
  resumeAttempts: 2,
  longRunMs: 3 * 60_000,
  giveUpMs: 45 * 60_000,
  tickMs: 1000,
  snapshotMs: 600,
  snapshotChars: 120 * 1024,
  snapshotCopies: 8,
  freshDays: 30,
  batchMax: 4,
  batchLimit: 3,
  weekStepMs: Math.round((7 / 3) * 86_400_000),
  dayMs: 86_400_000,
} as const;

export const ASSET_KINDS = [
  { kind: "concepts", label: "概念" },
  { kind: "methods", label: "方法" },
  { kind: "quotes", label: "金句" },
  { kind: "scenes", label: "场景" },
  { kind: "cases", label: "案例" },
] as const;

export type AssetKind = (typeof ASSET_KINDS)[number]["kind"];

export const STUDIO_MSG = {
  readingText: "读取正文…",
  classifying: "判断书籍类型…",
  resuming: "发现上次未完成的拆解，正在接续…",
  creating: (label: string) => `已判定类型：${label}，正在创建拆解任务…`,
  polling: (done: number, total: number) => `正在拆解 · 已完成 ${done} / ${total} 章`,
  pollingLong: (m: number) => `；已 ${m} 分钟，任务在云端继续，可关掉面板，回来自动接上`,
  disconnected: "与云端断连（连续多次查询失败），任务仍在云端继续；稍后回来点「继续上次拆解」即可",
  tooLong: "拆解超过 45 分钟仍未完成，任务已保存在本机，稍后回来可继续",
  failed: "拆解失败",
  cancelled: "已取消",
  sorting: "正在整理素材…",
  titling: "正在拟选题…",
  done: (source: string, n: number) => `拆解完成 · ${source}（${n} 章）`,
  notStored: "｜本机存储写入失败，结果未保存，刷新后会丢",
  doneReport: (n: number) => `拆解完成，可勾选题出稿（选题池 ${n} 条）`,
  sourceServer: "服务端提炼",
  sourceLocal: "本地解析",
  restored: (title: string, age: string) => `已载入《${title}》的拆解结果（${age}）`,
  restoredFresh: "本机缓存",
  restoredStale: "缓存已超 30 天，建议重拆",
  restoredCopies: "，上次的文案也已恢复",
  restoredOld: (title: string) => `已载入《${title}》旧拆解结果，但章节切分逻辑已升级（旧版可能只切出 1 章）；建议点素材栏右上「重拆」重跑一次`,
  articleLoaded: (book: string, title: string) => `已从资料库载入《${book}》的「${title}」，可继续编辑后重新导出或配图`,
  copied: (label: string, n: number) => `已复制${label} ${n} 条`,
  nothingToCopy: "这一类没有可复制的内容",
  copyFailed: "复制失败，请手动选择",
  textReason: {
    scanned: "扫描版 PDF：整页都是图片，没有文字层",
    encrypted: "这个 PDF 有密码保护，打不开",
    partial: "文字识别只完成了前面几页（上次中断）",
    missing: "找不到原文件（可能被移动、改名或删除）",
    other: "没能提取到正文（空文件或格式不支持）",
  } as Record<string, string>,
  // live progress
  liveHead: (done: number, total: number) => `正在拆解 · ${done} / ${total} 章`,
  liveEta: (m: number) => `预计还需约 ${m} 分钟`,
  liveLong: (m: number) => `已 ${m} 分钟，任务在云端继续；可关掉面板，回来自动接上`,
  liveShort: "结果随拆随出，可随时关掉面板",
  liveRunning: "拆解中…",
  liveChars: (n: number) => `${n} 字`,
  // buttons and screen
  emptyShelf: "书架还没有书，先去导入一本",
  startDigesting: "拆解中…",
  startResume: "继续拆解",
  startNew: "开始拆解",
  startAgain: "重新拆解",
  paperTitle: "稿纸",
  paperHint: "勾选选题后点「生成文案」",
  tabStudio: "创作工作台",
  tabCalendar: "发布日历",
  tabAssets: "资料库",
  untitled: "未命名",
} as const;

/** Topics, copies, the batch, re-titling, scheduling and saving. */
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

/** The model's help on the sheet. */
export const ASSIST_MSG = {
  titlesFailed: (m: string) => `标题生成失败：${m}`,
  noTitles: "模型没有返回可用标题",
  rewriteEmpty: "模型返回为空",
  rewritten: (n: number) => `已用 AI 改写 ${n} 类敏感表述；不满意可点「还原 AI 原文」`,
  rewriteFailed: (m: string) => `AI 改写失败：${m}，可先手动改`,
} as const;
