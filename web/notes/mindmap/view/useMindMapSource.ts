// Where the shown map comes from: the book's analysis, the page's cached map, the table-of-contents
// skeleton, or a generation by the AI tools; and the cached map kept up to date.
import { useCallback, useEffect, useRef, useState } from "react";
import type { BookFullText } from "../../../formats";
import { countNodes, expandToDepth } from "../model";
import type { MindMapDoc } from "../types";
import { getCachedMindMap, setCachedMindMap } from "./cache";
import { isNoModelError, useMindMapServices } from "./services";

export const emptyMindMap = (title: string): MindMapDoc => ({
  title,
  engine: "manual",
  generatedAt: 0,
  root: { id: "root", text: title, kind: "root", children: [] },
});

const hasText = (full: BookFullText) => full.text.trim() !== "" || full.chapters.some((c) => c.text.trim() !== "");

export function useMindMapSource(p: { bookId: string; title: string; full: BookFullText; toast(text: string): void }) {
  const { bookId, title, full } = p;
  const s = useMindMapServices();
  const [doc, setDoc] = useState<MindMapDoc>(() => {
    const assets = s.getBookAssets(bookId);
    if (assets) return s.assetsToMindMap(assets, title);
    return getCachedMindMap(bookId) ?? emptyMindMap(title);
  });
  const [skeleton, setSkeleton] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const status = s.useDockStatus();
  const bookType = s.useBookType(bookId, full);
  const mounted = useRef(true);
  const busy = useRef(false);
  const toastRef = useRef(p.toast);
  toastRef.current = p.toast;
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // a fresh analysis of the book replaces the map
  const analysisVersion = s.useAnalysisVersion(bookId);
  useEffect(() => {
    if (analysisVersion <= 0) return;
    const assets = s.getBookAssets(bookId);
    if (!assets) return;
    setDoc(s.assetsToMindMap(assets, title));
    setSkeleton(false);
  }, [analysisVersion]);

  // every map with content becomes the book's cached map
  useEffect(() => {
    if (countNodes(doc) > 1) setCachedMindMap(bookId, doc);
  }, [doc, bookId]);

  /** Shows the skeleton with the reason; false when the book has no usable contents. */
  const fallBack = useCallback(
    (reason: string): boolean => {
      const sk = s.tocSkeletonMindMap(title, full.chapters);
      if (!sk) return false;
      if (mounted.current) {
        setSkeleton(true);
        setDoc(expandToDepth(sk, 3));
        setError(null);
        toastRef.current(`已按目录生成基础结构骨架（${reason}）`);
      }
      status("已按目录生成基础结构，可点「重新生成」让 AI 深化", 100);
      return true;
    },
    [s, title, full, status],
  );

  const generate = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    setError(null);
    setGenerating(true);
    status("AI 正在通读全书生成脑图…", 0);
    try {
      await s.nextFrame();
      const result = await s.generateAiMindMap(
        full,
        (text, done, total) => status(text, total > 0 ? Math.round((done / total) * 100) : 0),
        bookType.cat,
        (partial) => {
          if (!mounted.current) return;
          setDoc(partial);
          if (countNodes(partial) > 1) setSkeleton(false);
        },
      );
      const nodes = countNodes(result.map);
      if (nodes >= s.minNodes) {
        if (mounted.current) {
          setSkeleton(false);
          setError(null);
          setDoc(result.map);
          toastRef.current(
            result.degraded
              ? `已生成脑图（${nodes} 个节点，质量一般，可点「重新生成」重试）`
              : `已用 AI 通读生成脑图（${nodes} 个节点 · ${s.persona(bookType.cat)}）`,
          );
        }
        status("脑图已就绪", 100);
      } else {
        const reason = `AI 只生成了 ${nodes} 个节点`;
        if (!fallBack(reason)) {
          if (mounted.current) setError(reason);
          status("生成失败", 100);
        }
      }
    } catch (e) {
      const reason = isNoModelError(e) ? "登录 Quillmar 账号即可云端生成脑图" : e instanceof Error ? e.message : String(e);
      if (!fallBack(reason)) {
        if (mounted.current) setError(reason);
        status("生成失败", 100);
      }
    } finally {
      busy.current = false;
      if (mounted.current) setGenerating(false);
    }
  }, [s, full, bookType.cat, status, fallBack]);

  // once after mount: a map without content shows the table-of-contents skeleton
  useEffect(() => {
    if (countNodes(doc) > 1) return;
    const sk = s.tocSkeletonMindMap(title, full.chapters);
    if (!sk) return;
    setDoc(expandToDepth(sk, 3));
    setSkeleton(true);
  }, []);

  // automatic generation: at most once per mount, when AI is ready and the book has text
  const readiness = s.useAiReadinessVersion();
  const checked = useRef(false);
  useEffect(() => {
    if (checked.current) return;
    const cached = getCachedMindMap(bookId);
    if (cached && countNodes(cached) > 1) {
      checked.current = true;
      return;
    }
    if (!s.aiReadiness().ready || busy.current || !hasText(full)) return;
    checked.current = true;
    void generate();
  }, [readiness]);

  return { doc, setDoc, skeleton, generating, error, generate, bookType };
}
