import { describe, expect, it } from "vitest";
import { watchProblems, useServedPage } from "./harness";

describe("the built page in Chromium under the desktop CSP", () => {
  const served = useServedPage();

  it("loads index.html, mounts the root and reports no errors", async () => {
    const problems = watchProblems(served.session.page);
    await served.session.page.goto(served.server.url);
    await served.session.page.waitForSelector("#root > *");
    expect(await served.session.page.title()).toBe("Quillmar — 本地读书器");
    expect(await served.session.page.getAttribute("html", "lang")).toBe("zh-CN");
    expect(problems).toEqual([]);
  });

  it("falls back to index.html for a deep link", async () => {
    const res = await served.session.page.request.get(served.server.url + "reader/x?y=1");
    expect(res.headers()["content-security-policy"]).toContain("default-src 'self'");
    expect(await res.text()).toContain('<div id="root"></div>');
  });
});
