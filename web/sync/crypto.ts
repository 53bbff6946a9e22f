// End-to-end encryption of sync records: the service stores and returns only envelopes. The key comes
// from this device's passphrase and a salt that depends only on the account. Web Crypto does the work.
import { CRYPTO_MESSAGES } from "./messages";

/**
 * Salt prefix. Every stored envelope depends on it, and on the iteration count, the IV size and the
 * envelope layout below: they never change.
 */
export const SYNC_SALT_PREFIX = "quillmar-sync-salt-v1:";
export const SYNC_KDF_ITERATIONS = 210_000;
const IV_BYTES = 12;
const SALT_CHARS = 24;
const PASSPHRASE_BYTES = 24;
const PASSPHRASE_MAX = 32;
export const SYNC_ALG = "AES-GCM";

/** What the service keeps for a record. */
export interface SyncEnvelope {
  iv: string;
  /** ciphertext followed by the 16-byte tag, Base64 */
  data: string;
  alg: typeof SYNC_ALG;
}

function subtle(): SubtleCrypto {
  const s = globalThis.crypto?.subtle;
  if (!s) throw new Error(CRYPTO_MESSAGES.noWebCrypto);
  return s;
}

export function bytesToBase64(bytes: Uint8Array): string {
  let bin = "";
  const CHUNK = 0x8000; // spreading a whole large array into fromCharCode overflows the stack
  for (let i = 0; i < bytes.length; i += CHUNK) bin += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return btoa(bin);
}

export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

const utf8 = (text: string) => new TextEncoder().encode(text);

/** 24 secure random bytes in Base64, letters and digits only, at most 32 characters. */
export function generatePassphrase(): string {
  subtle();
  const bytes = crypto.getRandomValues(new Uint8Array(PASSPHRASE_BYTES));
  return bytesToBase64(bytes).replace(/[^A-Za-z0-9]/g, "").slice(0, PASSPHRASE_MAX);
}

/** Base64(SHA-256(prefix + trimmed account id)), first 24 characters (18 bytes once decoded). */
export async function deriveSyncSalt(accountId: string): Promise<string> {
  const digest = await subtle().digest("SHA-256", utf8(SYNC_SALT_PREFIX + String(accountId ?? "").trim()));
  return bytesToBase64(new Uint8Array(digest)).slice(0, SALT_CHARS);
}

/** PBKDF2-HMAC-SHA-256 → AES-GCM-256, not extractable, encrypt/decrypt only. Slow on purpose. */
export async function deriveSyncKey(passphrase: string, saltText: string): Promise<CryptoKey> {
  const s = subtle();
  const material = await s.importKey("raw", utf8(passphrase), "PBKDF2", false, ["deriveKey"]);
  return s.deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt: base64ToBytes(saltText), iterations: SYNC_KDF_ITERATIONS },
    material,
    { name: SYNC_ALG, length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

/** The whole record's JSON, under a fresh random IV. */
export async function encryptRecord(key: CryptoKey, record: unknown): Promise<SyncEnvelope> {
  const s = subtle();
  const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const data = await s.encrypt({ name: SYNC_ALG, iv }, key, utf8(JSON.stringify(record)));
  return { iv: bytesToBase64(iv), data: bytesToBase64(new Uint8Array(data)), alg: SYNC_ALG };
}

function badEnvelope(): Error {
  return new Error(CRYPTO_MESSAGES.badEnvelope);
}

/** The record inside an envelope. A wrong key or altered data fails the decryption. */
export async function decryptEnvelope(key: CryptoKey, envelope: unknown): Promise<unknown> {
  const s = subtle();
  if (!envelope || typeof envelope !== "object") throw badEnvelope();
  const { iv, data, alg } = envelope as Record<string, unknown>;
  if (alg !== SYNC_ALG || typeof iv !== "string" || typeof data !== "string" || !iv || !data) throw badEnvelope();
  let ivBytes: Uint8Array<ArrayBuffer>;
  let dataBytes: Uint8Array<ArrayBuffer>;
  try {
    ivBytes = base64ToBytes(iv);
    dataBytes = base64ToBytes(data);
  } catch {
    throw badEnvelope();
  }
  const plain = await s.decrypt({ name: SYNC_ALG, iv: ivBytes }, key, dataBytes);
  return JSON.parse(new TextDecoder().decode(plain)) as unknown;
}
