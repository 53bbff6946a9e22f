// Version texts and the browser mode's release manifest.

/** One side of a comparison: trimmed, one leading v dropped, cut at "-" or "+", numeric pieces (others 0). */
function pieces(v: string | null | undefined): number[] {
  let t = (v ?? "").trim().replace(/^[vV]/, "");
  const cut = t.search(/[-+]/);
  if (cut >= 0) t = t.slice(0, cut);
  return t.split(".").map((p) => {
    const n = Number.parseInt(p, 10);
    return Number.isFinite(n) ? n : 0;
  });
}

/** -1, 0 or 1; "v1.2" equals "1.2.0", and a pre-release or build suffix is ignored. */
export function compareVersions(a: string | null | undefined, b: string | null | undefined): -1 | 0 | 1 {
  const x = pieces(a);
  const y = pieces(b);
  const n = Math.max(x.length, y.length, 3);
  for (let i = 0; i < n; i++) {
    const d = (x[i] ?? 0) - (y[i] ?? 0);
    if (d !== 0) return d > 0 ? 1 : -1;
  }
  return 0;
}

export interface UpdateRelease {
  version: string;
  notes: string[];
  /** The download address; empty on the desktop, whose updater installs by itself. */
  url: string;
  deltaUrl?: string;
  critical: boolean;
  pubDate?: string;
}

/** The release a manifest announces, or null when the text is not a usable manifest. */
export function parseUpdateManifest(text: string): UpdateRelease | null {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return null;
  }
  if (!data || typeof data !== "object" || Array.isArray(data)) return null;
  const m = data as Record<string, unknown>;
  if (typeof m.version !== "string" || typeof m.url !== "string") return null;
  const release: UpdateRelease = {
    version: m.version.trim(),
    notes: Array.isArray(m.notes) ? m.notes.map((n) => String(n)) : [],
    url: m.url,
    critical: m.critical === true,
  };
  if (typeof m.deltaUrl === "string" && m.deltaUrl !== "") release.deltaUrl = m.deltaUrl;
  if (typeof m.pubDate === "string") release.pubDate = m.pubDate;
  return release;
}
