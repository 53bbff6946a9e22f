// Shared set-up of the cloud client tests: the loopback fake, a signed-in token, a window that counts
// sign-in changes, and short time limits restored afterwards.
import { afterAll, afterEach, beforeAll, beforeEach, vi } from "vitest";
import { __resetSecrets, setSecret, SECRET_KEYS } from "../../host/secrets";
import { AUTH_CHANGED_EVENT } from "../../sync/auth";
import { startFakeCloud, type RunningFakeCloud } from "../../sync/fakeCloud";
import { __setCloudAiBase } from "./http";
import { CLOUD_LIMITS } from "./messages";

export interface CloudTestKit {
  cloud: RunningFakeCloud;
  token: string;
  /** sign-in change announcements since the test began */
  authEvents: number;
}

/** The fake for the file's tests; each test may shorten `CLOUD_LIMITS`, which are put back after it. */
export function useFakeCloud(): CloudTestKit {
  const kit = { authEvents: 0 } as CloudTestKit;
  const saved = { ...CLOUD_LIMITS };
  beforeAll(async () => {
    kit.cloud = await startFakeCloud();
    __setCloudAiBase(kit.cloud.url);
  });
  afterAll(async () => {
    __setCloudAiBase(null);
    await kit.cloud.close();
  });
  beforeEach(async () => {
    kit.authEvents = 0;
    const win = new EventTarget();
    win.addEventListener(AUTH_CHANGED_EVENT, () => kit.authEvents++);
    vi.stubGlobal("window", win);
    kit.token = kit.cloud.tokenFor("reader@example.cn");
    await setSecret(SECRET_KEYS.syncToken, kit.token);
    kit.cloud.requests.length = 0;
  });
  afterEach(() => {
    Object.assign(CLOUD_LIMITS, saved);
    vi.unstubAllGlobals();
    __resetSecrets();
  });
  return kit;
}

/** A stream of frames written as raw pieces: CRLF line ends and every piece cut `step` bytes long. */
export function rawPieces(frames: string[], step: number): Uint8Array[] {
  const bytes = new TextEncoder().encode(frames.join("").replace(/\n/g, "\r\n"));
  const out: Uint8Array[] = [];
  for (let i = 0; i < bytes.length; i += step) out.push(bytes.slice(i, i + step));
  return out;
}

export const sse = (data: unknown, id?: number) => (id ? `id: ${id}\n` : "") + `data: ${JSON.stringify(data)}\n\n`;
