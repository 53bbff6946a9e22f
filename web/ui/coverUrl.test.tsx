// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { CoverUrls, dataUrlBlob, useCoverUrl, type ObjectUrls } from "./coverUrl";

const RED = "data:image/png;base64,iVBORw0KGgo=";
const BLUE = "data:image/jpeg;base64,/9j/4AAQ";

/** Object URLs as a fake that remembers what was made from which bytes and what was revoked. */
function fakeUrls() {
  const made = new Map<string, Blob>();
  const revoked: string[] = [];
  let n = 0;
  const urls: ObjectUrls = {
    create: (blob) => {
      const url = `blob:cover/${++n}`;
      made.set(url, blob);
      return url;
    },
    revoke: (url) => void revoked.push(url),
  };
  return { urls, made, revoked };
}

function Cover({ cover, urls }: { cover: string | null; urls: CoverUrls }) {
  const src = useCoverUrl(cover, urls);
  return src ? <img src={src} alt="" /> : <span>none</span>;
}

const srcs = (root: HTMLElement) => [...root.querySelectorAll("img")].map((i) => i.getAttribute("src"));

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("dataUrlBlob", () => {
  it.each([
    [RED, "image/png", [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]],
    ["data:image/svg+xml,%3Csvg%2F%3E", "image/svg+xml", [...new TextEncoder().encode("<svg/>")]],
    ["data:image/gif;base64,R0lG\nODlh", "image/gif", [...new TextEncoder().encode("GIF89a")]],
  ])("decodes %s into its bytes and type", async (url, type, bytes) => {
    const blob = dataUrlBlob(url)!;
    expect(blob.type).toBe(type);
    expect([...new Uint8Array(await blob.arrayBuffer())]).toEqual(bytes);
  });

  it.each(["https://example.org/a.png", "data:image/png;base64,@@@", "data:no-comma"])("refuses %s", (url) => {
    expect(dataUrlBlob(url)).toBeNull();
  });
});

describe("cover object URLs", () => {
  it("shows a cover through one object URL made from its bytes, shared by every place that shows it", async () => {
    const fake = fakeUrls();
    const urls = new CoverUrls(fake.urls);
    const { container } = render(
      <>
        <Cover cover={RED} urls={urls} />
        <Cover cover={RED} urls={urls} />
        <Cover cover={BLUE} urls={urls} />
      </>,
    );
    expect(srcs(container)).toEqual(["blob:cover/1", "blob:cover/1", "blob:cover/2"]);
    expect(fake.made.size).toBe(2);
    const bytes = new Uint8Array(await fake.made.get("blob:cover/1")!.arrayBuffer());
    expect([...bytes.slice(0, 4)]).toEqual([0x89, 0x50, 0x4e, 0x47]);
    expect(fake.made.get("blob:cover/1")!.type).toBe("image/png");
  });

  it("revokes a cover's URL once the last place showing it is gone, not while one still shows it", () => {
    const fake = fakeUrls();
    const urls = new CoverUrls(fake.urls, 500);
    const first = render(<Cover cover={RED} urls={urls} />);
    const second = render(<Cover cover={RED} urls={urls} />);
    first.unmount();
    act(() => void vi.advanceTimersByTime(5000));
    expect(fake.revoked).toEqual([]);
    expect(srcs(second.container)).toEqual(["blob:cover/1"]);
    second.unmount();
    act(() => void vi.advanceTimersByTime(499));
    expect(fake.revoked).toEqual([]);
    act(() => void vi.advanceTimersByTime(1));
    expect(fake.revoked).toEqual(["blob:cover/1"]);
    expect(urls.size).toBe(0);
  });

  it("keeps the address when a card is drawn again within the grace, and revokes the old one when the cover changes", () => {
    const fake = fakeUrls();
    const urls = new CoverUrls(fake.urls, 500);
    const view = render(<Cover cover={RED} urls={urls} />);
    view.unmount();
    act(() => void vi.advanceTimersByTime(200));
    const again = render(<Cover cover={RED} urls={urls} />);
    expect(srcs(again.container)).toEqual(["blob:cover/1"]);
    again.rerender(<Cover cover={BLUE} urls={urls} />);
    expect(srcs(again.container)).toEqual(["blob:cover/2"]);
    act(() => void vi.advanceTimersByTime(500));
    expect(fake.revoked).toEqual(["blob:cover/1"]);
    again.rerender(<Cover cover={null} urls={urls} />);
    expect(again.container.textContent).toBe("none");
    act(() => void vi.advanceTimersByTime(500));
    expect(fake.revoked).toEqual(["blob:cover/1", "blob:cover/2"]);
  });

  it("draws the current address when the one drawn first was revoked before it was shown", () => {
    const fake = fakeUrls();
    const urls = new CoverUrls(fake.urls, 100);
    urls.shown(RED); // a drawing that was never shown
    act(() => void vi.advanceTimersByTime(100));
    expect(fake.revoked).toEqual(["blob:cover/1"]);
    const view = render(<Cover cover={RED} urls={urls} />);
    expect(srcs(view.container)).toEqual(["blob:cover/2"]);
  });

  it("shows a cover it cannot turn into bytes, or any cover without object URLs, as it is", () => {
    const fake = fakeUrls();
    const remote = "https://example.org/a.png";
    const { container } = render(
      <>
        <Cover cover={remote} urls={new CoverUrls(fake.urls)} />
        <Cover cover={RED} urls={new CoverUrls(null)} />
      </>,
    );
    expect(srcs(container)).toEqual([remote, RED]);
    expect(fake.made.size).toBe(0);
  });
});
