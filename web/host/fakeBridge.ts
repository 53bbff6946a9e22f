// A stand-in for the desktop bridge in page tests: scripted replies by command, a switch between
// desktop and browser, and host events delivered on demand.
import { vi } from "vitest";

type Handler = (event: { payload: unknown }) => void;

export function makeFakeBridge() {
  const replies = new Map<string, (args: Record<string, unknown>) => unknown>();
  const listeners = new Map<string, Set<Handler>>();
  const state = { desktop: true };
  const fake = {
    state,
    calls: [] as { command: string; args: Record<string, unknown> }[],
    /** What the host answers to a command: a value, or a function of the arguments (throw to reject). */
    reply(command: string, answer: unknown) {
      replies.set(command, typeof answer === "function" ? (answer as (a: Record<string, unknown>) => unknown) : () => answer);
    },
    emit(name: string, payload: unknown) {
      for (const h of listeners.get(name) ?? []) h({ payload });
    },
    listenerCount(name: string) {
      return listeners.get(name)?.size ?? 0;
    },
    reset() {
      replies.clear();
      listeners.clear();
      fake.calls.length = 0;
      state.desktop = true;
    },
    module: {
      isDesktopRuntime: vi.fn(() => state.desktop),
      invoke: vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
        fake.calls.push({ command, args });
        const r = replies.get(command);
        if (!r) throw `Command ${command} not found`;
        return r(args);
      }),
      onBeforeExit: vi.fn(),
      listen: vi.fn(async (name: string, handler: Handler) => {
        let set = listeners.get(name);
        if (!set) listeners.set(name, (set = new Set()));
        set.add(handler);
        return () => set!.delete(handler);
      }),
    },
  };
  return fake;
}

let shared: ReturnType<typeof makeFakeBridge> | null = null;

/**
 * The one fake of a test file, made on first use. A test file mocks the bridge with it and reads it back:
 *   vi.mock("./bridge", () => import("./fakeBridge").then((m) => m.fakeBridgeModule()));
 *   const fake = () => fakeBridge();
 */
export function fakeBridge(): ReturnType<typeof makeFakeBridge> {
  shared ??= makeFakeBridge();
  return shared;
}

export function fakeBridgeModule(): ReturnType<typeof makeFakeBridge>["module"] {
  return fakeBridge().module;
}
