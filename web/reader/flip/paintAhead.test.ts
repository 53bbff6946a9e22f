import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { taskOf } from "../../formats";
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
});
