// Counts reading time while the book is ready and stores it in sessions; exposes the book's total.
import { useCallback, useEffect, useRef, useState } from "react";
import { repo, saveOnHide } from "../../store";
import { formatReadingTime, totalReadingSec } from "./readingTime";
import { SESSION_TICK_MS, SessionClock } from "./sessions";

/** How often the shown reading time is recomputed. */
export const READING_TIME_REFRESH_MS = 60_000;

const pageVisible = () => typeof document === "undefined" || document.visibilityState === "visible";

function store(sessions: ReturnType<SessionClock["tick"]>): void {
  for (const s of sessions) repo.addReadingSession(s);
}

export function useReadingSessions(a: { bookId: string; ready: boolean; chromeOpen?: boolean }): {
  readingSec: number;
  readingText: string;
} {
  const { bookId, ready, chromeOpen } = a;
  const clockRef = useRef<SessionClock | null>(null);
  const [readingSec, setReadingSec] = useState(0);

  const recompute = useCallback(() => {
    const clock = clockRef.current;
    setReadingSec(totalReadingSec(repo.listReadingSessions(), bookId, clock?.bookId === bookId ? clock.pendingSec : 0));
  }, [bookId]);

  useEffect(() => {
    if (!ready) return;
    const clock = new SessionClock(bookId, Date.now());
    clockRef.current = clock;
    recompute();
    const tick = setInterval(() => store(clock.tick(Date.now(), pageVisible())), SESSION_TICK_MS);
    const refresh = setInterval(recompute, READING_TIME_REFRESH_MS);
    // Closing the window ends the reading too: the time since the last full minute is kept.
    const onPageHide = () => {
      store(clock.stop(Date.now()));
      saveOnHide();
    };
    window.addEventListener("pagehide", onPageHide);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      clearInterval(tick);
      clearInterval(refresh);
      store(clock.stop(Date.now()));
      if (clockRef.current === clock) clockRef.current = null;
    };
  }, [bookId, ready, recompute]);

  // the phone chrome shows the time: bring it up to date whenever it opens or closes
  const chromeSeen = useRef(chromeOpen);
  useEffect(() => {
    if (chromeSeen.current === chromeOpen) return;
    chromeSeen.current = chromeOpen;
    recompute();
  }, [chromeOpen, recompute]);

  return { readingSec, readingText: formatReadingTime(readingSec) };
}
