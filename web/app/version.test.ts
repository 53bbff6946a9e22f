import { describe, expect, it } from "vitest";
import versionFile from "../version.json";

describe("build version", () => {
  it("is the one version source shared with the host", () => {
    expect(__APP_VERSION__).toBe(versionFile.version);
    expect(versionFile.version).toMatch(/^\d+\.\d+\.\d+$/);
  });
});
