import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, serveDist, watchProblems, type BrowserSession, type StaticServer } from "./harness";

describe("the built page in Chromium under the desktop CSP", () => {
  let server: StaticServer;
  let session: BrowserSession;
  beforeAll(async () => {
    server = await serveDist();
    session = await launchBrowser();
  });
  afterAll(async () => {
    await session?.close();
    await server?.close();
  });

  it("loads index.html, mounts the root and reports no errors", async () => {
    const problems = watchProblems(session.page);
    await session.page.goto(server.url);
    await session.page.waitForSelector("#root > *");
    expect(await session.page.title()).toBe("Quillmar — 本地读书器");
    expect(await session.page.getAttribute("html", "lang")).toBe("zh-CN");
    expect(problems).toEqual([]);
  });

  it("falls back to index.html for a deep link", async () => {
    const res = await session.page.request.get(server.url + "reader/x?y=1");
    expect(res.headers()["content-security-policy"]).toContain("default-src 'self'");
    expect(await res.text()).toContain('<div id="root"></div>');
  });
});
