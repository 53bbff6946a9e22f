// Page scripts shared by the reader views' benchmarks in Chromium (web/e2e/bench/readerViews.bench.ts)
// and in the desktop window (benchmarks/reader_views_desktop.mjs): frame intervals of page curls, and the
// strip scrolled through a long book.

/**
 * Turns `n` times by key (→ then ← in turn) and yields the animation-frame intervals (ms) while each turn
 * runs, and whether the curl was drawn by WebGL.
 */
export const CURL_FRAMES = (n) => `
  const intervals = [];
  const root = () => document.querySelector(".flip-root");
  for (let i = 0; i < ${n}; i++) {
    await new Promise((r) => setTimeout(r, 60));
    window.dispatchEvent(new KeyboardEvent("keydown", { key: i % 2 ? "ArrowLeft" : "ArrowRight", bubbles: true }));
    let last = 0;
    await new Promise((done) => {
      const end = performance.now() + 10000;
      const frame = (t) => {
        const flipping = root()?.getAttribute("data-phase") === "flipping";
        if (flipping) {
          if (last) intervals.push(t - last);
          last = t;
        }
        if ((!flipping && last) || performance.now() > end) done();
        else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
  }
  return { intervals, webgl: document.querySelector(".flip-gl")?.getAttribute("data-on") === "1", dpr: devicePixelRatio };`;

/** Scrolls the strip page by page to its end; yields the most rendered pixels it kept, and at the end. */
export const STRIP_SCROLL = `
  const el = document.querySelector(".strip-view");
  let most = 0;
  const t0 = performance.now();
  while (el.scrollTop + el.clientHeight < el.scrollHeight - 2) {
    el.scrollTop += el.clientHeight;
    await new Promise((r) => setTimeout(r, 120));
    most = Math.max(most, Number(el.dataset.keptPx));
  }
  await new Promise((r) => setTimeout(r, 1500));
  return { most, end: Number(el.dataset.keptPx), mounted: document.querySelectorAll(".strip-view-page").length, seconds: (performance.now() - t0) / 1000 };`;

export function frameStats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const mean = s.reduce((a, b) => a + b, 0) / Math.max(1, s.length);
  const p95 = s[Math.min(s.length - 1, Math.floor(0.95 * s.length))] ?? NaN;
  const slow = s.filter((x) => x > 26).length / Math.max(1, s.length);
  return `mean ${mean.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, ${(slow * 100).toFixed(1)} % over 26 ms (${s.length} frames)`;
}

/** A PDF of `pages` pages, each a heading and a few lines in Helvetica: a long book for the strip. */
export function makeLongPdf(pages) {
  const objs = [];
  const add = (s) => objs.push(s) && objs.length;
  const catalog = add("");
  const pagesObj = add("");
  const font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const kids = [];
  for (let i = 1; i <= pages; i++) {
    const text = `BT /F1 36 Tf 72 720 Td (Page ${i}) Tj /F1 14 Tf 0 -40 Td (${"The strip keeps only the pages near the viewport. ".repeat(1)}) Tj ET`;
    const content = add(`<< /Length ${text.length} >>\nstream\n${text}\nendstream`);
    kids.push(add(`<< /Type /Page /Parent ${pagesObj} 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${content} 0 R >>`));
  }
  objs[catalog - 1] = `<< /Type /Catalog /Pages ${pagesObj} 0 R >>`;
  objs[pagesObj - 1] = `<< /Type /Pages /Count ${pages} /Kids [${kids.map((k) => `${k} 0 R`).join(" ")}] >>`;
  let out = "%PDF-1.4\n";
  const offsets = [];
  objs.forEach((o, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${o}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objs.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, "0")} 00000 n \n`).join("")}`;
  out += `trailer\n<< /Size ${objs.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, "latin1");
}
