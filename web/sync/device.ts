// This installation's identity as the cloud service sees it: a device id made once and kept in local
// storage, a display name and the platform, sent with every sync request.
import { DEVICE_KEYS } from "./keys";
import { pageStorage } from "./kvStore";

const EPHEMERAL_ID = "dev_ephemeral";
const ID_CHARS = "0123456789abcdefghijklmnopqrstuvwxyz";

function randomIdPart(length: number): string {
  let out = "";
  while (out.length < length) {
    const bytes = crypto.getRandomValues(new Uint8Array(length * 2));
    // 252 = 7 × 36: dropping larger bytes keeps every character equally likely
    for (const b of bytes) if (b < 252 && out.length < length) out += ID_CHARS[b % 36];
  }
  return out;
}

/** "dev_" and 8 random base-36 characters, made and stored on first use; "dev_ephemeral" without storage. */
export function getDeviceId(): string {
  try {
    const ls = pageStorage();
    if (!ls) return EPHEMERAL_ID;
    const stored = ls.getItem(DEVICE_KEYS.id);
    if (stored) return stored;
    const id = "dev_" + randomIdPart(8);
    ls.setItem(DEVICE_KEYS.id, id);
    return ls.getItem(DEVICE_KEYS.id) === id ? id : EPHEMERAL_ID;
  } catch {
    return EPHEMERAL_ID;
  }
}

/** The platform from the user-agent text; "unknown" when it cannot be read. */
export function getPlatformName(): string {
  try {
    const ua = navigator.userAgent.toLowerCase();
    if (ua.includes("windows")) return "Windows";
    if (ua.includes("macintosh") || ua.includes("mac os")) return "macOS";
    if (ua.includes("iphone") || ua.includes("ipad") || ua.includes("ipod")) return "iOS";
    if (ua.includes("android")) return "Android";
    if (ua.includes("linux")) return "Linux";
    return "Web";
  } catch {
    return "unknown";
  }
}

/** The stored device name, else the platform, "·" and the four characters after "dev_" of the id. */
export function getDeviceName(): string {
  try {
    const named = pageStorage()?.getItem(DEVICE_KEYS.name);
    if (named) return named;
  } catch {
    // fall through to the made-up name
  }
  const tag = getDeviceId().slice(4, 8) || "xxxx";
  return getPlatformName() + "·" + tag;
}

/** The device headers of every sync request. */
export function deviceHeaders(): Record<string, string> {
  return {
    "X-Device-Id": getDeviceId(),
    "X-Device-Name": encodeURIComponent(getDeviceName()),
    "X-Device-Platform": getPlatformName(),
  };
}
