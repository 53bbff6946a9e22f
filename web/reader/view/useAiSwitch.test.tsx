// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { aiReadiness, isAiEnabled, isPrivacyAcked } from "../../ai";
import { __resetSecrets } from "../../host/secrets";
import { setAuthToken } from "../../sync";
import { notifyAuthChanged } from "../../sync/auth";
import { useAiSwitch } from "./useAiSwitch";

beforeEach(() => {
  __resetSecrets();
  localStorage.clear();
});

describe("useAiSwitch", () => {
  it("turns the AI switch with the sign-in state and keeps the acknowledgement once signed in", async () => {
    const { result } = renderHook(() => useAiSwitch());
    expect([result.current, isAiEnabled(), isPrivacyAcked()]).toEqual([false, false, false]);
    await act(async () => {
      await setAuthToken("tok-1");
      notifyAuthChanged();
    });
    expect([result.current, isAiEnabled(), isPrivacyAcked()]).toEqual([true, true, true]);
    expect(aiReadiness()).toEqual({ ready: true, via: "cloud" });
    await act(async () => {
      await setAuthToken("");
      notifyAuthChanged();
    });
    expect([result.current, isAiEnabled(), isPrivacyAcked()]).toEqual([false, false, true]);
  });
});
