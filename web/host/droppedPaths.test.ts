// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBridge } from "./fakeBridge";

vi.mock("./bridge", () => import("./fakeBridge").then((m) => m.fakeBridgeModule()));

import { dragMayCarryFiles, droppedFilePaths, fileUriToPath } from "./droppedPaths";

/** A drop's data as the page sees it: the listed types, each reading back its text. */
const drop = (data: Record<string, string>) => ({ types: Object.keys(data), getData: (t: string) => data[t] ?? "" });

// What WebKitGTK hands the page for a file dropped from a file manager.
const webkitHtml = (uri: string) => `<a style="caret-color: rgb(0, 0, 0); text-decoration: none;">${uri}</a>`;

beforeEach(() => fakeBridge().reset());

describe("file: URIs to paths", () => {
  it.each([
    ["file:///home/u/%E4%B9%A6%20%E5%BA%93/a.txt", "/home/u/书 库/a.txt"],
    ["file://localhost/tmp/a%23b.epub", "/tmp/a#b.epub"],
    ["file://otherhost/tmp/a.txt", null],
    ["https://example.com/a.txt", null],
    ["file:///tmp/%E4%B9", null],
    ["file:///tmp/a%00b", null],
    ["not a uri", null],
  ])("%s → %s", (uri, path) => {
    expect(fileUriToPath(uri)).toBe(path);
  });
});

describe("the paths of a drop on the desktop window", () => {
  beforeEach(() => (fakeBridge().state.desktop = true));

  it("reads them from the links of the HTML flavour when the uri-list reads back empty", () => {
    const data = drop({ "text/uri-list": "", "text/html": webkitHtml("file:///tmp/qm/拖进来的书.txt") });
    expect(droppedFilePaths(data)).toEqual(["/tmp/qm/拖进来的书.txt"]);
  });

  it("prefers the uri-list, skipping its comments, other schemes and repeats", () => {
    const data = drop({
      "text/uri-list": "# from a file manager\r\nfile:///a/1.epub\r\nhttps://example.com/x\r\nfile:///a/1.epub\r\nfile:///a/2.pdf",
      "text/html": webkitHtml("file:///elsewhere.txt"),
    });
    expect(droppedFilePaths(data)).toEqual(["/a/1.epub", "/a/2.pdf"]);
  });

  it("finds nothing in a dragged web link or plain text", () => {
    expect(droppedFilePaths(drop({ "text/uri-list": "https://example.com/", "text/html": '<a href="https://example.com/">x</a>' }))).toEqual([]);
    expect(droppedFilePaths(drop({ "text/plain": "file:///etc/passwd" }))).toEqual([]);
  });

  it("takes a URI-list drag as one that may carry files", () => {
    expect(dragMayCarryFiles(["text/uri-list", "text/html"])).toBe(true);
    expect(dragMayCarryFiles(["text/plain"])).toBe(false);
  });
});

describe("in a browser", () => {
  it("leaves drops to their File objects", () => {
    fakeBridge().state.desktop = false;
    expect(droppedFilePaths(drop({ "text/uri-list": "file:///a/1.epub" }))).toEqual([]);
    expect(dragMayCarryFiles(["text/uri-list"])).toBe(false);
    expect(dragMayCarryFiles(["Files"])).toBe(true);
  });
});
