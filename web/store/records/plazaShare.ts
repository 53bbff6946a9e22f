export type PlazaShareKind = "highlight" | "note" | "review";

export interface PlazaComment {
  /** "c_" + time in base 36. */
  id: string;
  author: string;
  text: string;
  createdAt: number;
}

/** A share-plaza card (table `shares`). */
export interface PlazaShare {
  id: string;
  /** The publisher's nickname. */
  author: string;
  avatarColor: string;
  bookTitle: string;
  bookAuthor: string;
  kind: PlazaShareKind | string;
  /** Quoted text; empty for a review. */
  excerpt: string;
  comment: string;
  /** Highlight colour of the source mark, when there is one. */
  color?: string;
  createdAt: number;
  likes: number;
  liked: boolean;
  mine: boolean;
  seed: boolean;
  comments: PlazaComment[];
  updatedAt?: number;
  syncVersion?: number;
}
