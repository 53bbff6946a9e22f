// The view's labels and messages.

export const MINDMAP_KIND_LABELS: Record<string, string> = {
  root: "中心主题",
  chapter: "章节/分支",
  concept: "概念",
  relation: "关系",
  example: "例子",
  emphasis: "重点",
  custom: "手动添加",
};

export const MINDMAP_MESSAGES = {
  blankName: "节点文字不能为空，已保留原文字",
  cycle: "不能把节点移到它自己的子节点下（会形成环）",
  noRef: "该节点没有关联到原文位置（手动节点或未记录位置）",
  rootDelete: "中心主题不能删除",
  badImport: "不是有效的 Quillmar 思维导图 JSON",
  skeletonNote: "当前显示的是按原文目录生成的基础结构。AI 深度脑图未达标，可点「重新生成」再试一次。",
  generatingLine: "正在分章通读并提炼结构，通常需要 1–3 分钟；期间可继续看书。",
  emptyLine: "扫描版 PDF / 纯图片书籍没有文字目录。可手动添加分支，或先跑 OCR 再生成。",
};
