// A running chapter's text as it is written: its last characters, in a box that stays scrolled to the bottom.
import { useEffect, useRef } from "react";
import { LIVE_TAIL_CHARS } from "./liveChapters";

export function LiveTail({ text, className }: { text: string; className: string }) {
  const ref = useRef<HTMLPreElement>(null);
  useEffect(() => {
    if (ref.current) ref.current.scrollTop = ref.current.scrollHeight;
  }, [text]);
  return (
    <pre className={className} ref={ref}>
      {text.slice(-LIVE_TAIL_CHARS)}
    </pre>
  );
}
