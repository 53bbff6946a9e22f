// The remembered share-card settings (local storage, plain text) and the render options they give.
import type { CardRenderOptions } from "./cardTables";

type StorageLike = Pick<Storage, "getItem" | "setItem">;

function defaultStorage(): StorageLike | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

export const CARD_PREF_KEYS = {
  theme: "qm.card.theme",
  font: "qm.card.font",
  layout: "qm.card.layout",
  ratio: "qm.card.ratio",
  qr: "qm.card.qr",
  wm: "qm.card.wm",
  brand: "qm.card.brand",
} as const;

export type CardPrefs = { [K in keyof typeof CARD_PREF_KEYS]: string };

export const CARD_PREF_DEFAULTS: CardPrefs = { theme: "ink", font: "serif", layout: "classic", ratio: "3:4", qr: "", wm: "0", brand: "" };

export function readCardPrefs(storage: StorageLike | null = defaultStorage()): CardPrefs {
  const out = { ...CARD_PREF_DEFAULTS };
  for (const k of Object.keys(CARD_PREF_KEYS) as (keyof CardPrefs)[]) {
    let v: string | null = null;
    try {
      v = storage?.getItem(CARD_PREF_KEYS[k]) ?? null;
    } catch {
      // unreadable storage gives the defaults
    }
    out[k] = v ?? CARD_PREF_DEFAULTS[k];
  }
  return out;
}

export function writeCardPref(key: keyof CardPrefs, value: string, storage: StorageLike | null = defaultStorage()): void {
  try {
    storage?.setItem(CARD_PREF_KEYS[key], value);
  } catch {
    // a failed write only loses the remembered choice
  }
}

/** Render options of the settings: the signature and link trimmed; the watermark is the signature or "Quillmar". */
export function cardOptionsOf(p: CardPrefs): CardRenderOptions {
  const brand = p.brand.trim();
  const qr = p.qr.trim();
  return {
    theme: p.theme,
    layout: p.layout,
    ratio: p.ratio,
    font: p.font,
    brand: brand || undefined,
    qr: qr || undefined,
    watermark: p.wm === "1" ? brand || "Quillmar" : undefined,
  };
}
