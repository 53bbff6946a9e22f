// Everything the studio calls outside itself, in one record: the shelf, the book text, the cloud, the
// analysis cache, the creator pieces, the publish log and the article store. The page uses
// `studioServices`; tests hand the controller their own record.
import {
  cloudChat,
  createAnalysisTask,
  getAnalysisTask,
  getAnalysisTaskResult,
  getRunChapters,
  streamAnalysisRun,
  type AnalysisRequest,
  type AnalysisTask,
  type AnalysisTaskResult,
  type AnalysisTaskStatus,
  type ChatOptions,
  type RunChapter,
  type RunEvent,
} from "../../ai/cloud";
import {
  getBookAnalysis,
  isAnalysisCurrentVersion,
  isAnalysisFresh,
  pushAnalysisToCloud,
  setCurrentAnalysis,
  showCachedAnalysis,
  clearCurrentAnalysis,
  getCurrentAnalysis,
  onAnalysisChanged,
  type BookAnalysis,
  type CurrentAnalysis,
  type AnalysisSource,
} from "../../ai/cache";
import type { BookTextResult } from "../../ai/loaders";
import { creatorProfilePrompt, loadCreatorProfile } from "../../ai/profile";
import { downloadFile } from "../../host/save";
import { repo, type BookMeta } from "../../store";
import { loadPublishLog, publishStats, schedulePost } from "../publish";
import { buildAssets, retitleTopics, buildTopicPool, extractDoubts, fitTitle, isCritiqueBody, normalizeAssets, TOPIC_STRATEGIES, topicDisplayTitle, topicToBrief } from "../bank";
import { buildCardMaterials, conceptForQuote, planArgumentImages, type ArgumentImagePlan, type CardMaterials } from "../cards";
import {
  renderCardDeckZip,
  renderCarouselZip,
  renderDigestCard,
  renderInsightCards,
  renderQuoteCard,
  renderQuotesLongImage,
  type CardDeckSource,
} from "../../notes/share";
import { type BookCategory, buildSeriesBrief, categoryLabel, classifyBook, pickQuotes } from "../books";
import { autoFix, checkWechat, checkXiaohongshu, replacementsFor } from "../compliance";
import { pickEmphasis, pickNoteSentence, writeDigestNote } from "../digest";
import { getPlatform, parseJsonReply, PLATFORMS, withBrandTag } from "../platforms";
import { withXhsVoice, XHS_TOPIC_VOICE } from "../prompts";
import {
  clearCreatorEditArticle,
  getArticle,
  getCreatorWorkspace,
  listArticles,
  setCreatorPlatform,
  subscribeCreatorWorkspace,
  upsertArticle,
  type CreatorWorkspaceState,
} from "../workspace";
import {
  type BookAssets,
  type ChapterText,
  type ComplianceReport,
  type ComplianceMatch,
  type Copy,
  type CreatorArticle,
  type Platform,
  type PoolQuote,
  type PublishEntryInput,
  type Topic,
  type TopicBrief,
  type TopicPool,
} from "./types";
import type { TopicStrategy } from "../bank";

export type StudioBook = Pick<BookMeta, "id" | "title" | "author" | "format" | "pageCount" | "sourceRef" | "encoding" | "cover"> & { originRef?: string };

export interface StudioServices {
  // the shelf and the book's text
  listBooks(): StudioBook[];
  loadBookText(book: StudioBook): Promise<BookTextResult>;
  // the cloud
  cloudChat(system: string, user: string, options?: ChatOptions): Promise<string>;
  createAnalysisTask(request: AnalysisRequest): Promise<AnalysisTask>;
  getAnalysisTask(taskId: string): Promise<AnalysisTaskStatus>;
  getAnalysisTaskResult(taskId: string): Promise<AnalysisTaskResult>;
  getRunChapters(runId: string): Promise<RunChapter[]>;
  streamAnalysisRun(runId: string, onEvent: (event: RunEvent) => void): Promise<void>;
  // the analysis cache
  getBookAnalysis(bookId: string): BookAnalysis | null;
  setCurrentAnalysis(analysis: Omit<BookAnalysis, "v"> & { source: AnalysisSource }): CurrentAnalysis;
  showCachedAnalysis(analysis: BookAnalysis): CurrentAnalysis;
  clearCurrentAnalysis(): void;
  getCurrentAnalysis(): CurrentAnalysis | null;
  onAnalysisChanged(listener: (current: CurrentAnalysis | null) => void): () => void;
  isAnalysisFresh(analysis: { at?: unknown }): boolean;
  isAnalysisCurrentVersion(analysis: { v?: unknown }): boolean;
  pushAnalysisToCloud(bookId: string): Promise<boolean>;
  // the creator's own pieces
  platforms: readonly Platform[];
  getPlatform(id: string): Platform;
  parseJsonReply(text: string): unknown;
  withBrandTag(tags: string[]): string[];
  withXhsVoice(system: string): string;
  xhsTopicVoice: string;
  categoryLabel(category: string): string;
  /** The book's category from its title and text; "general" when the model gives none. */
  classifyBook(title: string, text: string): Promise<string>;
  pickQuotes(chapters: ChapterText[], limit: number): PoolQuote[];
  buildSeriesBrief(chapters: ChapterText[]): string;
  normalizeAssets(raw: unknown, chapterCount: number, category: string): BookAssets | null;
  buildAssets(chapters: ChapterText[], category: string): BookAssets;
  extractDoubts(chapters: ChapterText[], limit: number): string[];
  buildTopicPool(assets: BookAssets, doubts: string[], bookTitle: string): TopicPool;
  topicDisplayTitle(topic: Topic): string;
  topicToBrief(topic: Topic): TopicBrief;
  retitleTopics(pool: TopicPool, bookTitle: string, category: string, quotes: PoolQuote[], brief: string): Promise<TopicPool | null>;
  fitTitle(text: string, limit: number): string;
  isCritique(body: string): boolean;
  strategies: readonly TopicStrategy[];
  creatorStyle(): string;
  // checks
  checkXiaohongshu(text: string): ComplianceReport;
  checkWechat(text: string): ComplianceReport;
  autoFix(text: string, matches: ComplianceMatch[]): { text: string; fixed: number; manual: number };
  replacementsFor(word: string): readonly string[];
  // publish log and article store
  schedulePost(entry: PublishEntryInput): unknown;
  plannedCount(): number;
  getArticle(id: string): CreatorArticle | null;
  upsertArticle(article: CreatorArticle): void;
  articleCount(): number;
  // the workspace around the studio
  workspace: {
    get(): Pick<CreatorWorkspaceState, "platform" | "batchReq" | "editArticleId">;
    subscribe(listener: () => void): () => void;
    setPlatform(platform: string): void;
    clearEditArticle(): void;
  };
  // images and files
  render: StudioRenderers;
  downloadFile(name: string, content: Blob | string, mime: string): Promise<void>;
  writeClipboard(text: string): Promise<void>;
  // time
  now(): number;
  sleep(ms: number): Promise<void>;
  storage: Pick<Storage, "getItem" | "setItem" | "removeItem">;
}

/** The image renderers and card material the copy editor's export and image panel use. */
export interface StudioRenderers {
  longImage(records: { quote: string; book?: string }[], options: CardOptions): Promise<{ blob: Blob; count: number }>;
  carouselZip(source: { title: string; book: string; quotes: { text: string; chapter?: string }[] }, options: CardOptions): Promise<{ blob: Blob; count: number }>;
  quoteCard(input: { quote: string; book?: string; note?: string; chapter?: string }, options: CardOptions): Promise<Blob>;
  insightCards(article: { title?: string; book?: string; author?: string; paragraphs: { quote: string; body: string }[] }, headlines?: string[]): Promise<Blob[]>;
  digestCard(input: { quote: string; note?: string; noteEmphasis?: string; highlight?: string; book?: string; font?: string }): Promise<Blob>;
  cardDeckZip(source: CardDeckSource, options: CardOptions): Promise<{ blob: Blob; count: number; breakdown: Record<string, number> }>;
  cardMaterials(assets: BookAssets | null, bookTitle: string, author: string): CardMaterials;
  conceptForQuote(assets: BookAssets, quote: string, chapter: string): { plain: string; term: string; chapter: string } | null;
  planArgumentImages(assets: BookAssets, bookTitle: string, author: string, copy: Copy): Promise<ArgumentImagePlan>;
  pickNoteSentence(o: { quote: string; body: string; concepts: BookAssets["concepts"]; scenes: BookAssets["scenes"] }): string;
  pickEmphasis(note: string): string;
  writeDigestNote(quote: string, bookTitle: string, assets: BookAssets | null): Promise<string>;
}

export interface CardOptions {
  theme?: string;
  layout?: string;
  ratio?: string;
  font?: string;
  brand?: string;
}


const lazyText = () => import("../../ai/loaders");

const renderers: StudioRenderers = {
  longImage: renderQuotesLongImage,
  carouselZip: (source, o) => renderCarouselZip(source, o),
  quoteCard: renderQuoteCard,
  insightCards: (article, headlines) => renderInsightCards(article, headlines),
  digestCard: renderDigestCard,
  cardDeckZip: (source, o) => renderCardDeckZip(source, o),
  cardMaterials: (assets, bookTitle, author) => (assets ? buildCardMaterials(assets, bookTitle, author) : { concepts: [], methods: [], pains: [], quotes: [] }),
  conceptForQuote,
  planArgumentImages: (assets, bookTitle, author, copy) => planArgumentImages(assets, bookTitle, author, undefined, copy),
  pickNoteSentence,
  pickEmphasis,
  writeDigestNote: (quote, bookTitle, assets) => writeDigestNote(quote, bookTitle, assets),
};

export const studioServices: StudioServices = {
  listBooks: () => repo.listBooks(),
  loadBookText: async (book) => (await lazyText()).loadBookText(book),
  cloudChat: (system, user, options) => cloudChat(system, user, undefined, options),
  createAnalysisTask,
  getAnalysisTask: (id) => getAnalysisTask(id),
  getAnalysisTaskResult,
  getRunChapters,
  streamAnalysisRun,
  getBookAnalysis,
  setCurrentAnalysis,
  showCachedAnalysis,
  clearCurrentAnalysis,
  getCurrentAnalysis,
  onAnalysisChanged,
  isAnalysisFresh: (a) => isAnalysisFresh(a),
  isAnalysisCurrentVersion,
  pushAnalysisToCloud,
  platforms: PLATFORMS,
  getPlatform,
  parseJsonReply,
  withBrandTag,
  withXhsVoice,
  xhsTopicVoice: XHS_TOPIC_VOICE,
  categoryLabel,
  classifyBook: (title, text) => classifyBook(title, text),
  pickQuotes,
  buildSeriesBrief: (chapters) => buildSeriesBrief(chapters),
  normalizeAssets,
  buildAssets,
  extractDoubts,
  buildTopicPool,
  topicDisplayTitle,
  topicToBrief,
  retitleTopics: (pool, bookTitle, category, quotes, brief) => retitleTopics(pool, bookTitle, category as BookCategory, quotes, brief),
  fitTitle,
  isCritique: isCritiqueBody,
  strategies: TOPIC_STRATEGIES,
  creatorStyle: () => creatorProfilePrompt(loadCreatorProfile()),
  checkXiaohongshu: (text) => checkXiaohongshu(text),
  checkWechat: (text) => checkWechat(text),
  autoFix,
  replacementsFor,
  schedulePost: (entry) => schedulePost(entry),
  plannedCount: () => publishStats(loadPublishLog()).planned,
  getArticle,
  upsertArticle,
  articleCount: () => listArticles().length,
  workspace: { get: getCreatorWorkspace, subscribe: subscribeCreatorWorkspace, setPlatform: setCreatorPlatform, clearEditArticle: clearCreatorEditArticle },
  render: renderers,
  downloadFile,
  writeClipboard: (text) => navigator.clipboard.writeText(text),
  now: () => Date.now(),
  sleep: (ms) => new Promise((ok) => setTimeout(ok, ms)),
  storage: {
    getItem: (k) => localStorage.getItem(k),
    setItem: (k, v) => localStorage.setItem(k, v),
    removeItem: (k) => localStorage.removeItem(k),
  },
};
