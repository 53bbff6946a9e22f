// The fixed limits of the AI mind map; the mind-map view reads MIN_NODES too.
export const MINDMAP_LIMITS = {
  /** Pieces asked in parallel per batch. */
  BATCH_SIZE: 5,
  /** Pause before every batch but the first. */
  BATCH_COOLDOWN_MS: 500,
  /** A chapter longer than this (characters) is cut into blocks. */
  LONG_CHAPTER_THRESHOLD: 10_000,
  BLOCK_SIZE_TARGET: 3_000,
  /** A paragraph longer than this is cut into slices of this size. */
  BLOCK_SIZE_MAX: 5_000,
  /** The answer length asked of each piece request (tokens). */
  MAP_OUTPUT_TOKEN_LIMIT: 500,
  /** Attempts of a piece request on rate limits. */
  MAX_RETRIES: 3,
  RETRY_BASE_DELAY_MS: 1_000,
  MIN_NODES: 4,
  MAX_NODES: 60,
  MAX_AUTO_FIX_ROUNDS: 2,
  /** Books of at most this many pieces take the single-request path. */
  FAST_PATH_CHUNK_THRESHOLD: 2,
} as const;

/** How much of a piece a piece request sends. */
export const PIECE_TEXT_LIMIT = 6_000;
/** Partial maps are handed out at most this often while pieces finish. */
export const PARTIAL_INTERVAL_MS = 400;
/** Node texts longer than this count as too long. */
export const LONG_NODE_CHARS = 14;
