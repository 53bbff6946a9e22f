// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { ICON_NAMES, Icon } from "./Icon";

const NAMES =
  "gear person search more chart export doc link globe pen calendar folder store info refresh chat disk lock trash book bulb nodes grid cards film palette close sun moon chevron check shield receipt layers inbox heart download expand wrench menu bookmark";

describe("Icon", () => {
  it("draws each of the 41 names", () => {
    expect(ICON_NAMES).toEqual(NAMES.split(" "));
    for (const name of ICON_NAMES) {
      const { container, unmount } = render(<Icon name={name} />);
      expect(container.querySelector("svg")!.childElementCount, name).toBeGreaterThan(0);
      unmount();
    }
  });

  it("is a stroked, hidden 24-unit drawing with the given size", () => {
    const { container } = render(<Icon name="gear" size={18} className="x" />);
    const svg = container.querySelector("svg")!;
    expect([svg.getAttribute("viewBox"), svg.getAttribute("width"), svg.getAttribute("stroke-width")]).toEqual(["0 0 24 24", "18", "1.6"]);
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("fill")).toBe("none");
    expect(svg.getAttribute("class")).toBe("icon x");
  });
});
