// The study tools' side of the mind map view: the book's analysis materials, the AI map, the book's domain
// and its picker, readiness. The dock's mind tab provides these to the view (the dock adds its progress line).
import type { BookAssets } from "../../../creator";
import { offlineMindMapServices, type MindMapServices } from "../../../notes/mindmap";
import { getBookAssets, useAnalysisVersion } from "../../cache";
import { BOOK_DOMAINS, BookTypePicker, isDomainId, useBookDomain, type BookTag } from "../../domains";
import { aiReadiness, useAuthVersion } from "../../engines";
import { buildAiMindMap, buildOutlineMindMap, MINDMAP_LIMITS } from "../../pipelines";
import { mindMapFromAssets } from "../knowledge";

const asTag = (tag: string): BookTag => (isDomainId(tag) ? tag : "auto");

export const aiMindMapServices: MindMapServices = {
  ...offlineMindMapServices,
  getBookAssets,
  assetsToMindMap: (assets, title) => mindMapFromAssets(assets as BookAssets, title),
  useAnalysisVersion,
  tocSkeletonMindMap: buildOutlineMindMap,
  generateAiMindMap: (full, onProgress, category, onPartial) => buildAiMindMap(full, onProgress, isDomainId(category) ? category : undefined, onPartial),
  useBookType: (bookId, full) => {
    const d = useBookDomain(bookId, full);
    return { ...d, setTag: (tag: string) => d.setTag(asTag(tag)) };
  },
  BookTypePicker: ({ tag, auto, onChange, compact }) => (
    <BookTypePicker tag={asTag(tag)} auto={isDomainId(auto) ? auto : "business"} onChange={onChange} compact={compact} />
  ),
  persona: (category) => (isDomainId(category) ? BOOK_DOMAINS[category].persona : offlineMindMapServices.persona(category)),
  minNodes: MINDMAP_LIMITS.MIN_NODES,
  aiReadiness: () => {
    const r = aiReadiness();
    return { ready: r.ready, reason: r.reason ?? "" };
  },
  useAiReadinessVersion: useAuthVersion,
};
