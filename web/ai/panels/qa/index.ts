export { QaPanel, type QaPanelProps } from "./QaPanel";
export { answerLocally, buildBookIndex, searchSegments, tokenizeForSearch, type BookIndex, type Citation, type QaAnswer, type TextSegment } from "./search";
export { askBook, buildAskPrompt, type AskBookOptions, type AskBookResult } from "./prompt";
