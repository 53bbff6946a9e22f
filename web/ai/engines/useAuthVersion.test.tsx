// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { notifyAuthChanged } from "../../sync/auth";
import { useAuthVersion } from "./useAuthVersion";

describe("useAuthVersion", () => {
  it("counts sign-in changes from 0 and stops listening when the component goes away", () => {
    const remove = vi.spyOn(window, "removeEventListener");
    const { result, unmount } = renderHook(() => useAuthVersion());
    expect(result.current).toBe(0);
    act(() => {
      notifyAuthChanged();
      notifyAuthChanged();
    });
    expect(result.current).toBe(2);
    unmount();
    expect(remove).toHaveBeenCalledWith("qm-auth-changed", expect.any(Function));
  });
});
