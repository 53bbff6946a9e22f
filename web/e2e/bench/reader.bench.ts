// The reader around the flow layout: a 5,000,000-character TXT novel already on the shelf is opened
// (click → first page painted), turned 50 times in slide and fade modes (key → next page painted), and
// relaid out after a window resize. Targets: open under 300 ms; a turn's paint under 16 ms median.
import { afterAll, beforeAll, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage } from "../harness";
import { makeNovel } from "../pages/formats/novel";

const CHARS = Number(process.env.QM_BENCH_CHARS ?? 5_000_000);
const TURNS = Number(process.env.QM_BENCH_TURNS ?? 50);

let dir = "";
let file = "";
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "qm-reader-bench-"));
  file = join(dir, "长篇.txt");
  writeFileSync(file, makeNovel(CHARS, 300));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const served = useServedPage();

interface Probe {
  __qmTest?: { reader?: { applied: string | null; layoutComplete: boolean; setSettings(p: Record<string, unknown>): void } };
}

const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p95: at(0.95), max: s[s.length - 1] };
};
const ms = (n: number) => `${n.toFixed(1)} ms`;

it(`opens and turns a ${CHARS.toLocaleString("en")}-character novel`, async () => {
  const context = await served.session.browser.newContext({ viewport: { width: 1200, height: 800 } });
  const page = await context.newPage();
  await page.goto(served.server.url);
  await page.waitForSelector('[data-testid="shelf-empty"]');
  const chooser = page.waitForEvent("filechooser");
  await page.click('[data-testid="shelf-dropzone"]');
  await (await chooser).setFiles([file]);
  await page.waitForSelector('[data-testid="shelf-book"]', { timeout: 120_000 });
  // a fresh page: the bytes are stored, nothing is cached in memory
  await page.reload();
  await page.waitForSelector('[data-testid="shelf-book"]');

  const lines: string[] = [];
  const opens: number[] = [];
  const layouts: number[] = [];
  const steps: number[][] = [];
  for (let run = 0; run < 3; run++) {
    await page.evaluate(() => performance.clearMarks());
    await page.click('[data-testid="shelf-book"]');
    await page.waitForFunction(() => performance.getEntriesByName("qm:firstpage:painted").length > 0, null, { timeout: 60_000 });
    await page.waitForFunction(() => performance.getEntriesByName("qm:layout:complete").length > 0, null, { timeout: 120_000 });
    const t = await page.evaluate(() => {
      const at = (n: string) => performance.getEntriesByName(n)[0]?.startTime ?? NaN;
      return { click: at("qm:open:click"), read: at("qm:file:read"), loaded: at("qm:doc:loaded"), first: at("qm:firstpage:painted"), done: at("qm:layout:complete") };
    });
    steps.push([t.read - t.click, t.loaded - t.read, t.first - t.loaded]);
    opens.push(t.first - t.click);
    layouts.push(t.done - t.click);
    if (run < 2) {
      await page.keyboard.press("Escape");
      await page.waitForSelector('[data-testid="shelf-book"]');
    }
  }
  const o = stats(opens);
  const part = (i: number) => ms(stats(steps.map((s) => s[i])).median);
  lines.unshift(
    `  click → first page painted             median ${ms(o.median)} of ${opens.length} opens (target 300 ms)`,
    `    click → file read from storage       ${part(0)}`,
    `    file → document (decode, blocks)     ${part(1)}`,
    `    document → first page painted        ${part(2)}`,
  );
  lines.push(`  click → whole book laid out            median ${ms(stats(layouts).median)}`);

  await page.waitForSelector('.flip-root[data-phase="idle"]');
  for (const mode of ["slide", "fade"]) {
    await page.evaluate((m) => (window as unknown as Probe).__qmTest!.reader!.setSettings({ flipMode: m }), mode);
    await page.waitForSelector(`.flip-root[data-mode="${mode}"][data-phase="idle"]`);
    const paints: number[] = [];
    const turns: number[] = [];
    for (let i = 0; i < TURNS; i++) {
      await page.evaluate(() => {
        performance.clearMarks("qm:turn:painted");
        performance.clearMarks("qm:turn:end");
        (window as unknown as { __keyAt: number }).__keyAt = performance.now();
      });
      await page.keyboard.press("ArrowRight");
      await page.waitForFunction(() => performance.getEntriesByName("qm:turn:end").length > 0, null, { timeout: 10_000 });
      await page.waitForSelector('.flip-root[data-phase="idle"]');
      const t = await page.evaluate(() => {
        const key = (window as unknown as { __keyAt: number }).__keyAt;
        const start = performance.getEntriesByName("qm:turn:painted")[0]?.startTime ?? NaN;
        const end = performance.getEntriesByName("qm:turn:end")[0]?.startTime ?? NaN;
        return { paint: start - key, turn: end - key };
      });
      paints.push(t.paint);
      turns.push(t.turn);
    }
    const p = stats(paints);
    const a = stats(turns);
    lines.push(
      `  ${mode.padEnd(5)} key → back page painted          median ${ms(p.median)}, p95 ${ms(p.p95)} over ${TURNS} turns (target 16 ms median)`,
      `  ${mode.padEnd(5)} key → turn settled (animation)   median ${ms(a.median)}, p95 ${ms(a.p95)}`,
    );
  }

  // a new window size: one relayout after the resize settles
  const before = await page.evaluate(() => (window as unknown as Probe).__qmTest!.reader!.applied);
  await page.evaluate(() => performance.clearMarks());
  const t0 = await page.evaluate(() => performance.now());
  await page.setViewportSize({ width: 1000, height: 760 });
  await page.waitForFunction((b) => (window as unknown as Probe).__qmTest!.reader!.applied !== b, before, { timeout: 60_000 });
  await page.waitForSelector('.flip-root[data-phase="idle"]');
  const resize = await page.evaluate((start) => {
    const at = (n: string) => performance.getEntriesByName(n)[0]?.startTime ?? NaN;
    return { settled: at("qm:resize:settled") - start, painted: at("qm:resize:painted") - start };
  }, t0);
  lines.push(
    `  resize → settled (debounce)            ${ms(resize.settled)}`,
    `  resize → relaid out and painted        ${ms(resize.painted)}`,
  );
  console.log(`[bench] reader, ${CHARS.toLocaleString("en")}-character TXT novel at 1200×800:\n${lines.join("\n")}`);
  expect(opens.length).toBe(3);
  await context.close();
});
