import { describe, expect, it } from "vitest";
import { CLOUD_ORIGIN, joinUrl, resolveCloudBase, timeoutSignal } from "./cloudBase";

describe("cloud base address", () => {
  it.each([
    ["desktop", { desktop: true, origin: "quillmar://localhost" }, CLOUD_ORIGIN],
    ["desktop test host with a loopback service", { desktop: true, origin: "quillmar://localhost", testBase: "http://127.0.0.1:4100" }, "http://127.0.0.1:4100"],
    ["browser: the page's origin", { desktop: false, origin: "https://read.example.cn" }, "https://read.example.cn"],
    ["browser without location", { desktop: false }, CLOUD_ORIGIN],
    ["a page opened from a file", { desktop: false, origin: "null" }, CLOUD_ORIGIN],
  ])("%s", (_name, env, base) => {
    expect(resolveCloudBase(env)).toBe(base);
  });

  it.each([
    ["https://x.cn", "/api/a", "https://x.cn/api/a"],
    ["https://x.cn///", "/api/a", "https://x.cn/api/a"],
  ])("joinUrl(%j, %j)", (base, path, url) => {
    expect(joinUrl(base, path)).toBe(url);
  });

  it("the timeout signal fires after its time", async () => {
    const s = timeoutSignal(5)!;
    expect(s.aborted).toBe(false);
    await new Promise((ok) => s.addEventListener("abort", ok));
    expect(s.aborted).toBe(true);
  });
});
