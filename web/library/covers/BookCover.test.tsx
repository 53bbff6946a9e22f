// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render } from "@testing-library/react";
import { BookCover } from "./BookCover";
import { BOOK_COVER_PALETTES } from "./palette";

afterEach(cleanup);

const hexToRgb = (hex: string) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
};

describe("BookCover", () => {
  it("draws a generated card in the book's palette with title, author and badge", () => {
    const { container } = render(<BookCover book={{ title: "abc", author: "", format: "pdf", cover: null }} />);
    const root = container.firstElementChild as HTMLElement;
    expect(root.className).toBe("cover-art gen");
    expect(root.style.background).toBe(hexToRgb(BOOK_COVER_PALETTES[5].bg));
    expect(root.style.getPropertyValue("--cg-ink")).toBe(BOOK_COVER_PALETTES[5].ink);
    expect(root.querySelector(".cg-title")!.textContent).toBe("abc");
    expect((root.querySelector(".cg-title") as HTMLElement).style.fontSize).toBe("11.5cqw");
    expect(root.querySelector(".cg-badge")!.textContent).toBe("PDF");
  });

  it("renders book text as text, never as markup", () => {
    const { container } = render(<BookCover book={{ title: "<img src=x onerror=alert(1)>", author: "<b>x</b>", format: "txt" }} />);
    expect(container.querySelector("img")).toBeNull();
    expect(container.querySelector("b")).toBeNull();
    expect(container.querySelector(".cg-author")!.textContent).toBe("<b>x</b>");
  });

  it("shows the image with a skeleton until load, and falls back to the generated card on error", () => {
    const book = { title: "abc", author: "", format: "epub", cover: "data:image/jpeg;base64,xx" };
    const { container } = render(<BookCover book={book} className="extra" />);
    const root = container.firstElementChild as HTMLElement;
    expect(root.className).toBe("cover-art native extra");
    expect(root.querySelector(".cover-skeleton")).not.toBeNull();
    const img = root.querySelector("img")!;
    expect(img.alt).toBe("abc");
    fireEvent.load(img);
    expect(img.className).toBe("on");
    expect(root.querySelector(".cover-skeleton")).toBeNull();
    fireEvent.error(img);
    const gen = container.firstElementChild as HTMLElement;
    expect(gen.className).toBe("cover-art gen extra");
    expect(gen.style.background).toBe(hexToRgb(BOOK_COVER_PALETTES[5].bg));
  });

  it("tile variant is the quiet card with a two-line title size", () => {
    const { container } = render(<BookCover book={{ title: "书".repeat(16) }} variant="tile" />);
    const root = container.firstElementChild as HTMLElement;
    expect(root.className).toBe("cover-art gen quiet");
    expect((root.querySelector(".cg-title") as HTMLElement).style.fontSize).toBe("10cqw");
  });
});
