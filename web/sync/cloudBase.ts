// Where the cloud service is, fixed when the page loads: the maker's HTTPS origin on the desktop (and
// wherever the page has no location), the page's own origin in a browser, so one deployment serves the
// front-end and the service together.
import { isDesktopRuntime } from "../host/bridge";

/** The maker's cloud service. */
export const CLOUD_ORIGIN = "https://cloud.quillmar.cn";

declare global {
  interface Window {
    /** Set only by test builds of the desktop host (QM_TEST_CLOUD_BASE), to reach a loopback fake. */
    __QM_TEST_CLOUD_BASE__?: string;
  }
}

export interface CloudEnv {
  desktop: boolean;
  /** The page's origin, or undefined without a location. */
  origin?: string;
  /** The desktop test host's loopback service, when it set one. */
  testBase?: string;
}

export function resolveCloudBase(env: CloudEnv): string {
  if (env.desktop) return env.testBase ? env.testBase : CLOUD_ORIGIN;
  // a page opened from a file has the opaque origin "null": no service there
  if (!env.origin || env.origin === "null") return CLOUD_ORIGIN;
  return env.origin;
}

function pageEnv(): CloudEnv {
  const win = typeof window === "undefined" ? undefined : window;
  const testBase = win?.__QM_TEST_CLOUD_BASE__;
  return {
    desktop: isDesktopRuntime(),
    origin: typeof location === "undefined" ? undefined : location.origin,
    testBase: typeof testBase === "string" && /^http:\/\/127\.0\.0\.1:\d+$/.test(testBase) ? testBase : undefined,
  };
}

/** The cloud base address for this page's life. */
export const cloudBaseUrl: string = resolveCloudBase(pageEnv());

/** The base with every trailing "/" removed, then the path (which begins with "/"). */
export function joinUrl(base: string, path: string): string {
  return base.replace(/\/+$/, "") + path;
}

/** An abort signal that fires after `ms`, or undefined where there is no abort controller. */
export function timeoutSignal(ms: number): AbortSignal | undefined {
  if (typeof AbortController === "undefined") return undefined;
  if (typeof AbortSignal.timeout === "function") return AbortSignal.timeout(ms);
  const controller = new AbortController();
  setTimeout(() => controller.abort(), ms);
  return controller.signal;
}
