// Events from the host (plugin "event"): OCR progress, updater progress. `listen` resolves to the
// function that stops listening; the handler receives {payload}. In a browser no host sends
// events: listening succeeds and nothing ever arrives.
import { listen as bridgeListen, isDesktopRuntime, type HostEvent } from "./bridge";

export type { HostEvent };
export type EventCallback<T> = (event: HostEvent<T>) => void;
export type UnlistenFn = () => void;

export function listen<T>(name: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  if (!isDesktopRuntime()) return Promise.resolve(() => {});
  return bridgeListen<T>(name, handler);
}

/** Like listen, for the first event only. */
export async function once<T>(name: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  let fired = false;
  const stop = await listen<T>(name, (e) => {
    if (fired) return;
    fired = true;
    stop();
    handler(e);
  });
  return stop;
}
