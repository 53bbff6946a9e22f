// Test-only page (never part of the production build): mounts the ask-the-book panel in a column like the
// study dock's side view; the end-to-end test steers it through window.qm.
import { createRoot } from "react-dom/client";
import type { BookFullText } from "../../../formats";
import { QaPanel } from "../../../ai/panels/qa";
import "../../../styles/index.css";

export interface QaHarness {
  mount(o: { title: string; full: BookFullText; initialQuestion?: string }): void;
  jumps: number[];
}

const root = createRoot(document.getElementById("dock")!);
const jumps: number[] = [];
(window as unknown as { qm: QaHarness }).qm = {
  jumps,
  mount: (o) => root.render(<QaPanel bookId="qa-book" title={o.title} full={o.full} initialQuestion={o.initialQuestion} onJump={(b) => jumps.push(b)} />),
};
