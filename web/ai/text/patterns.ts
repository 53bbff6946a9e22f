// What counts as front matter in a book's text: the titles of front-matter chapters, and the lines of
// rights notices, tables of contents and page numbers.

/** Compared against a chapter title lower-cased and without white space. */
export const FRONT_MATTER_TITLES: readonly string[] = [
  "封面", "扉页", "版权", "版权页", "版权信息", "图书在版编目", "cip", "出版信息",
  "目录", "目 录", "contents", "table of contents", "免责声明",
].map((t) => t.replace(/\s+/g, ""));

const RIGHTS_NOTICE_PARTS: readonly RegExp[] = [
  /版权\s*所有/i,
  /侵权必究/i,
  /著作权所有/i,
  /copyright\s*©/i,
  /©\s*\d{4}/i,
  /all rights reserved/i,
  /isbn/i,
  /issn/i,
  /cip\s*数据/i,
  /图书在版编目/i,
  /出版发行/i,
  /责任编辑/i,
  /装帧设计/i,
  /封面设计/i,
  /责任校对/i,
  /印刷单位/i,
  /经\s*销/i,
  /出版社地址/i,
  /电\s*话\s*[:：]\s*\d/i,
  /网\s*址\s*[:：]/i,
  /https?:\/\/www\./i,
  /(?:印\s*张|字\s*数|开\s*本|印\s*次|定\s*价|书\s*号)[:：]/i,
];

const TOC_LINE_PARTS: readonly RegExp[] = [
  /^目\s*录$/,
  /^contents?$/i,
  /[.·…⋯]{3,}\s*\d{1,4}$/,
  /^第[0-9一二三四五六七八九十百]+[章节篇部].{0,40}[.·…⋯ ]{2,}\d{1,4}$/,
];

/** One pattern of many alternatives: a line is scanned once instead of once per pattern. */
const anyOf = (parts: readonly RegExp[]) => new RegExp(parts.map((re) => "(?:" + re.source + ")").join("|"), "i");
const RIGHTS_NOTICE = anyOf(RIGHTS_NOTICE_PARTS);
const TOC_LINE = anyOf(TOC_LINE_PARTS);

const PAGE_NUMBER = /^[\d\s·—-]{1,8}$/;
const PAGE_LABEL = /^第?\s*\d{1,4}\s*页?$/;

export const LINE_LIMITS = { rightsNotice: 120, tocLine: 80 } as const;

/** `line` is trimmed. */
export function isRightsNoticeLine(line: string): boolean {
  return line.length <= LINE_LIMITS.rightsNotice && RIGHTS_NOTICE.test(line);
}

/** `line` is trimmed. */
export function isTocLine(line: string): boolean {
  return line.length <= LINE_LIMITS.tocLine && TOC_LINE.test(line);
}

/** `line` is trimmed and not empty. */
export function isDroppedLine(line: string): boolean {
  return isRightsNoticeLine(line) || isTocLine(line) || PAGE_NUMBER.test(line) || PAGE_LABEL.test(line);
}

export function isFrontMatterTitle(title: string): boolean {
  const t = title.toLowerCase().replace(/\s+/g, "");
  return t !== "" && FRONT_MATTER_TITLES.some((f) => t.startsWith(f));
}
