// Text and paths inside archives: UTF-8 decoding that never throws, and resolving a reference written in one
// entry (an image's src, a link's href) to the name of the entry it points at.

const utf8 = new TextDecoder("utf-8");

/** Missing bytes give ""; invalid sequences become replacement characters. */
export function decodeUtf8(bytes: Uint8Array | null | undefined): string {
  return bytes && bytes.length ? utf8.decode(bytes) : "";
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
