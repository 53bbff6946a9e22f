// Import of 200 small books in one batch, dropped on the shelf: total time until the shelf lists them
// all, and the longest main-thread task meanwhile. Target: under 10 s, no task over 100 ms.
import { expect, it } from "vitest";
import { useServedPage } from "../harness";

const BOOKS = Number(process.env.QM_BENCH_BOOKS ?? 200);

const served = useServedPage();

it(`imports ${BOOKS} small books in one batch`, async () => {
  const page = served.session.page;
  await page.goto(served.server.url);
  await page.waitForSelector('[data-testid="shelf-empty"]');
  await page.evaluate(() => {
    const w = window as unknown as { __longTasks: [number, number][] };
    w.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) w.__longTasks.push([e.startTime, e.duration]);
    }).observe({ type: "longtask", buffered: false });
  });
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(["x"], "x.txt"));
    document.body.dispatchEvent(new DragEvent("dragenter", { dataTransfer: dt, bubbles: true }));
  });
  await page.waitForSelector(".drop-overlay");
  const started = await page.evaluate((n) => {
    const dt = new DataTransfer();
    for (let i = 0; i < n; i++) {
      const body = `第${i + 1}本书\n\n` + "这是一段用于测试导入速度的正文。".repeat(120);
      dt.items.add(new File([body], `测试书籍 ${String(i + 1).padStart(3, "0")}.txt`, { type: "text/plain" }));
    }
    const t0 = performance.now();
    document.querySelector(".drop-overlay")!.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    return t0;
  }, BOOKS);
  await page.waitForFunction((n) => document.querySelectorAll('[data-testid="shelf-book"]').length === n, BOOKS, {
    timeout: 120_000,
    polling: 20,
  });
  const result = await page.evaluate((t0) => {
    // tasks from the drop on; making the 200 test files in the page is not the shelf's work
    const tasks = (window as unknown as { __longTasks: [number, number][] }).__longTasks.filter(([at]) => at >= t0).map(([, d]) => d);
    return { totalMs: performance.now() - t0, longest: tasks.length ? Math.max(...tasks) : 0, longTasks: tasks.length };
  }, started);
  const longest = result.longest ? `${Math.round(result.longest)} ms` : "none over 50 ms";
  console.log(
    `[bench] shelf import of ${BOOKS} small books: total ${(result.totalMs / 1000).toFixed(2)} s; ` +
      `longest main-thread task ${longest} (${result.longTasks} tasks over 50 ms)`,
  );
  expect(await page.locator('[data-testid="shelf-book"]').count()).toBe(BOOKS);
});
