// Text and paths inside archives: UTF-8 decoding that never throws, and resolving a reference written in one
// entry (an image's src, a link's href) to the name of the entry it points at.

const utf8 = new TextDecoder("utf-8");

/** Missing bytes give ""; invalid sequences become replacement characters. */
export function decodeUtf8(bytes: Uint8Array | null | undefined): string {
  return bytes && bytes.length ? utf8.decode(bytes) : "";
}

const CHUNK = 8192;

/**
 * `decodeUtf8` by script, for the many large texts of one book (an EPUB's chapters): a string the platform's
 * decoder returns is the browser's own, and every one that dies leaves the engine a weak-handle callback to
 * run on the main thread (a 300-chapter novel's chapters: 0.1–0.3 s of them in single tasks), while a string
 * made by script is collected as any other. Bytes that are not valid UTF-8 go to the platform's decoder.
 */
export function decodeUtf8InScript(bytes: Uint8Array | null | undefined): string {
  if (!bytes || !bytes.length) return "";
  const n = bytes.length;
  const units = new Uint16Array(CHUNK + 1);
  let out = "";
  let k = 0;
  // a byte-order mark is dropped, as the platform's decoder does
  let i = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  while (i < n) {
    const b = bytes[i];
    if (b < 0x80) {
      units[k++] = b;
      i++;
    } else if (b >= 0xc2 && b < 0xe0) {
      const b1 = bytes[i + 1];
      if ((b1 & 0xc0) !== 0x80) return decodeUtf8(bytes);
      units[k++] = ((b & 0x1f) << 6) | (b1 & 0x3f);
      i += 2;
    } else if (b >= 0xe0 && b < 0xf0) {
      const b1 = bytes[i + 1];
      const b2 = bytes[i + 2];
      // no overlong forms, no surrogates
      if ((b1 & 0xc0) !== 0x80 || (b2 & 0xc0) !== 0x80 || (b === 0xe0 && b1 < 0xa0) || (b === 0xed && b1 >= 0xa0)) return decodeUtf8(bytes);
      units[k++] = ((b & 0x0f) << 12) | ((b1 & 0x3f) << 6) | (b2 & 0x3f);
      i += 3;
    } else if (b >= 0xf0 && b < 0xf5) {
      const b1 = bytes[i + 1];
      const b2 = bytes[i + 2];
      const b3 = bytes[i + 3];
      if ((b1 & 0xc0) !== 0x80 || (b2 & 0xc0) !== 0x80 || (b3 & 0xc0) !== 0x80 || (b === 0xf0 && b1 < 0x90) || (b === 0xf4 && b1 >= 0x90)) {
        return decodeUtf8(bytes);
      }
      const cp = (((b & 0x07) << 18) | ((b1 & 0x3f) << 12) | ((b2 & 0x3f) << 6) | (b3 & 0x3f)) - 0x10000;
      units[k++] = 0xd800 + (cp >> 10);
      units[k++] = 0xdc00 + (cp & 0x3ff);
      i += 4;
    } else return decodeUtf8(bytes);
    if (k >= CHUNK) {
      out += String.fromCharCode.apply(null, units.subarray(0, k) as unknown as number[]);
      k = 0;
    }
  }
  return out + String.fromCharCode.apply(null, units.subarray(0, k) as unknown as number[]);
}

const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:\/\//;

/**
 * The entry an href names from the folder `base` ("OEBPS/Text" or "" for the root): the fragment dropped;
 * an absolute href (a scheme, or a leading "/") less its leading slashes; else the folder's segments and
 * the href's joined, "." and empty segments dropped and ".." taking off the previous one. The result is
 * percent-decoded: a malformed escape throws (a URIError), so callers skip that one reference.
 */
export function normalizePath(base: string, href: string): string {
  const hash = href.indexOf("#");
  const bare = hash >= 0 ? href.slice(0, hash) : href;
  let joined: string;
  if (SCHEME.test(bare) || bare.startsWith("/")) joined = bare.replace(/^\/+/, "");
  else {
    const out: string[] = [];
    for (const seg of [...base.split("/"), ...bare.split("/")]) {
      if (seg === "" || seg === ".") continue;
      if (seg === "..") out.pop();
      else out.push(seg);
    }
    joined = out.join("/");
  }
  return decodeURIComponent(joined);
}
