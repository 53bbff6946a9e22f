// The article store: the creator studio's saved articles, one JSON array in local storage. Elements are
// taken as stored, without repair; one position of one platform of one book has one article.
import { defaultStorage, readJson, writeJson } from "../../store/localKeys";
import { getPlatform } from "../platforms";

export interface CreatorArticle {
  /** "{bookId or unknown}:{platform}:{copy index}" when the studio made it. */
  id: string;
  bookId: string;
  bookTitle: string;
  platform: string;
  /** The platform's display name when the article was saved. */
  platformName: string;
  title: string;
  /** Markdown for article platforms, plain text otherwise. */
  body: string;
  tags: string[];
  /** An image had been made in the studio before it saved the article. */
  hasImages: boolean;
  createdAt: number;
  updatedAt: number;
}

export const ARTICLES_KEY = "qm.creator.articles";

/** The id the studio gives the article of one copy position. */
export const articleId = (bookId: string | null | undefined, platform: string, index: number) => `${bookId || "unknown"}:${platform}:${index}`;

export function readArticles(): CreatorArticle[] {
  const raw = readJson(defaultStorage(), ARTICLES_KEY);
  return Array.isArray(raw) ? (raw as CreatorArticle[]) : [];
}

/** Newest change first. */
export function listArticles(): CreatorArticle[] {
  return readArticles().sort((a, b) => (b?.updatedAt ?? 0) - (a?.updatedAt ?? 0));
}

export function getArticle(id: string): CreatorArticle | null {
  return readArticles().find((a) => a?.id === id) ?? null;
}

/** Replaces the article with the same id in place (it keeps its first creation time), else appends it. */
export function upsertArticle(article: CreatorArticle): void {
  const list = readArticles();
  const at = list.findIndex((a) => a?.id === article.id);
  if (at >= 0) list[at] = { ...article, createdAt: list[at].createdAt || article.createdAt };
  else list.push(article);
  writeJson(defaultStorage(), ARTICLES_KEY, list);
}

export function deleteArticle(id: string): void {
  writeJson(
    defaultStorage(),
    ARTICLES_KEY,
    readArticles().filter((a) => a?.id !== id),
  );
}

/** The name the article was saved under, else its platform's name (the first platform's for an unknown id). */
export const articlePlatformName = (a: Pick<CreatorArticle, "platform" | "platformName">) => a.platformName || getPlatform(a.platform).name;
