// Test-only page (never part of the production build): mounts the mind-map view with stand-ins for the
// AI and study tools that the end-to-end test steers through window.qm.
import { useSyncExternalStore } from "react";
import { createRoot, type Root } from "react-dom/client";
import type { BookFullText } from "../../../formats";
import { NoModelError } from "../../../ai/engines";
import { MindMapServicesProvider, MindMapView, offlineMindMapServices, type MindMapDoc, type MindMapServices } from "../../../notes/mindmap";
import { setCachedMindMap, getCachedMindMap } from "../../../notes/mindmap/view/cache";

export interface MountOptions {
  bookId: string;
  title: string;
  full: BookFullText;
  embed?: boolean;
  assets?: MindMapDoc;
  cached?: MindMapDoc;
  aiReady?: boolean;
  /** What the stand-in generator does: a partial map then the final one, too few nodes, or no model. */
  generator?: { partial?: MindMapDoc; final?: MindMapDoc; noModel?: boolean; delayMs?: number };
}

export interface MindMapHarness {
  mount(o: MountOptions): void;
  unmount(): void;
  setAiReady(ready: boolean): void;
  cached(bookId: string): MindMapDoc | null;
  calls: { generate: number; jumps: number[]; status: [string, number][] };
}

declare global {
  interface Window {
    qm: MindMapHarness;
  }
}

let readyVersion = 0;
let aiReady = false;
const listeners = new Set<() => void>();
const subscribe = (l: () => void) => (listeners.add(l), () => listeners.delete(l));
const calls: MindMapHarness["calls"] = { generate: 0, jumps: [], status: [] };
let root: Root | null = null;

function servicesFor(o: MountOptions): MindMapServices {
  return {
    ...offlineMindMapServices,
    getBookAssets: () => o.assets ?? null,
    assetsToMindMap: () => o.assets!,
    aiReadiness: () => (aiReady ? { ready: true, reason: "" } : { ready: false, reason: "未登录" }),
    useAiReadinessVersion: () => useSyncExternalStore(subscribe, () => readyVersion),
    useDockStatus: () => (text: string, percent: number) => void calls.status.push([text, percent]),
    persona: () => "通识读者",
    generateAiMindMap: async (_full, onProgress, _cat, onPartial) => {
      calls.generate++;
      const g = o.generator ?? {};
      if (g.noModel) throw new NoModelError();
      onProgress("读第 1 章", 1, 2);
      if (g.partial) onPartial(g.partial);
      await new Promise((ok) => setTimeout(ok, g.delayMs ?? 50));
      const map = g.final ?? g.partial!;
      let nodes = 0;
      const walk = (n: MindMapDoc["root"]) => {
        nodes++;
        n.children.forEach(walk);
      };
      walk(map.root);
      return { map, nodes, degraded: false };
    },
  };
}

window.qm = {
  mount(o) {
    aiReady = !!o.aiReady;
    if (o.cached) setCachedMindMap(o.bookId, o.cached);
    root?.unmount();
    root = createRoot(document.getElementById("root")!);
    root.render(
      <MindMapServicesProvider services={servicesFor(o)}>
        <MindMapView bookId={o.bookId} title={o.title} full={o.full} embed={!!o.embed} onJump={(b) => calls.jumps.push(b)} onClose={() => {}} />
      </MindMapServicesProvider>,
    );
  },
  unmount() {
    root?.unmount();
    root = null;
  },
  setAiReady(ready) {
    aiReady = ready;
    readyVersion++;
    listeners.forEach((l) => l());
  },
  cached: getCachedMindMap,
  calls,
};
document.title = "mindmap ready";
