/** One stretch of counted reading time (table `reading_sessions`). Sessions carry no sync fields. */
export interface ReadingSession {
  bookId: string;
  /** Unix ms: end time minus the duration. */
  startedAt: number;
  /** Whole seconds. */
  durationSec: number;
}
