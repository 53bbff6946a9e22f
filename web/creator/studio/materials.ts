// The material panel's text: each kind's items with the user's in-place edits, one line an item.
import type { BookAssets } from "../assets/types";
import type { AssetKind } from "./messages";

/** In-place edits of the material, by "{kind}:{index}:{field}" ("methods:{i}:step:{j}" for steps). */
export type MaterialEdits = Record<string, string>;

export function materialLines(assets: BookAssets, kind: AssetKind, edits: MaterialEdits): string[] {
  const v = (key: string, value: string) => edits[key] ?? value;
  switch (kind) {
    case "concepts":
      return assets.concepts.map((c, i) => {
        const term = v(`concepts:${i}:term`, c.term);
        const plain = v(`concepts:${i}:plain`, c.plain);
        return plain ? `${term}：${plain}` : term;
      });
    case "methods":
      return assets.methods.map((m, i) => {
        const action = v(`methods:${i}:action`, m.action);
        const steps = m.steps.map((s, j) => v(`methods:${i}:step:${j}`, s)).filter((s) => s.trim());
        return steps.length ? `${action}：${steps.join(" / ")}` : action;
      });
    case "quotes":
      return assets.quotes.map((q, i) => `「${v(`quotes:${i}:text`, q.text)}」` + (q.chapter ? `（${q.chapter}）` : ""));
    case "scenes":
      return assets.scenes.map((s, i) => (s.chapter ? `${s.chapter}：` : "") + v(`scenes:${i}:text`, s.text));
    case "cases":
      return assets.cases.map((c, i) => v(`cases:${i}:summary`, c.summary));
  }
}

export const materialCount = (assets: BookAssets, kind: AssetKind) => assets[kind].length;

/** Stores a field's text as left by the user; an emptied field drops the edit. */
export function withMaterialEdit(edits: MaterialEdits, key: string, text: string): MaterialEdits {
  const next = { ...edits };
  const t = text.replace(/\s+$/, "");
  if (t) next[key] = t;
  else delete next[key];
  return next;
}
