import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { taskOf } from "../../formats";
import { setPlatform } from "../../formats/platform";
import { installFakePlatform, type FakePlatform } from "../../formats/testkit/fakes";
import { paintAhead } from "./paintAhead";

let fake: FakePlatform;
beforeEach(() => (fake = installFakePlatform({ idle: true })));
afterEach(() => fake.restore());

describe("paintAhead", () => {
  it("paints the pages inside the book in order, a page per idle moment, until called off", () => {
    const painted: number[] = [];
    const painter = (p: number) => {
      painted.push(p);
      return taskOf(Promise.resolve({} as HTMLCanvasElement));
    };
    paintAhead([[3, 4], [5, 6], [1, 2]], 5, painter, 300, 400);
    expect(painted).toEqual([]);
    fake.flush({ idleRemaining: 10, max: 1 });
    expect(painted).toEqual([3]);
    fake.flush({ idleRemaining: 10, max: 1 });
    expect(painted).toEqual([3, 4]);
    fake.flush({ idleRemaining: 10 });
    expect(painted).toEqual([3, 4, 1, 2]);

    painted.length = 0;
    const cancel = paintAhead([[1], [2], [3]], 5, painter, 300, 400);
    fake.flush({ idleRemaining: 10, max: 1 });
    cancel();
    fake.flush({ idleRemaining: 10 });
    expect(painted).toEqual([1]);
  });

  it("paints nothing ahead before a frame has shown the page in view, where there are frames", () => {
    const frames: (() => void)[] = [];
    const restore = setPlatform({ requestFrame: (run) => void frames.push(run) });
    try {
      const painted: number[] = [];
      paintAhead([[2], [0]], 5, (p) => (painted.push(p), taskOf(Promise.resolve({} as HTMLCanvasElement))), 300, 400);
      // an idle moment before the frame paints nothing
      expect(fake.pendingIdle()).toBe(0);
      frames.shift()!();
      fake.flush({ idleRemaining: 10, max: 1 });
      expect(painted).toEqual([2]);
      fake.flush({ idleRemaining: 10 });
      expect(painted).toEqual([2, 0]);
    } finally {
      restore();
    }
  });
});
