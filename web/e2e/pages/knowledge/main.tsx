// Test-only page (never part of the production build): mounts the knowledge panel in a dock-sized column.
// The end-to-end test stores the book's materials and the AI settings, then mounts it through window.qmKnowledge.
import { createRoot, type Root } from "react-dom/client";
import type { BookFullText } from "../../../formats";
import { SECRET_KEYS, setSecret } from "../../../host/secrets";
import { AI_SETTING_KEYS } from "../../../ai/engines";
import { saveBookAnalysis, type BookAnalysis } from "../../../ai/cache";
import { KnowledgePanel, latestKnowledgeFramework } from "../../../ai/panels/knowledge";
import type { KnowledgeFramework } from "../../../ai/pipelines";

export interface KnowledgeMount {
  bookId: string;
  title: string;
  full: BookFullText;
  /** The base address of an OpenAI-compatible service; none: no model. */
  modelBase?: string;
  analysis?: BookAnalysis;
}

export interface KnowledgeHarness {
  mount(o: KnowledgeMount): Promise<void>;
  latest(bookId: string): KnowledgeFramework | null;
}

declare global {
  interface Window {
    qmKnowledge: KnowledgeHarness;
  }
}

let root: Root | null = null;

window.qmKnowledge = {
  async mount(o) {
    localStorage.clear();
    if (o.modelBase) {
      localStorage.setItem(AI_SETTING_KEYS.enabled, "1");
      localStorage.setItem(AI_SETTING_KEYS.privacyAck, "1");
      localStorage.setItem(AI_SETTING_KEYS.external, JSON.stringify({ baseUrl: o.modelBase, model: "fake" }));
      await setSecret(SECRET_KEYS.aiApiKey, "test-key").catch(() => {});
    }
    if (o.analysis) saveBookAnalysis(o.analysis);
    root?.unmount();
    root = createRoot(document.getElementById("root")!);
    root.render(<KnowledgePanel embed bookId={o.bookId} title={o.title} full={{ ...o.full, titleForDisplay: o.title }} onJump={() => {}} onClose={() => {}} />);
  },
  latest: latestKnowledgeFramework,
};
document.title = "knowledge ready";
