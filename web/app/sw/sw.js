/* Offline worker of the browser web app. The build replaces __BUILD_STAMP__ with the release's build stamp,
   so every release gets a fresh cache and activation drops the older ones. All paths are relative: the
   site may live in a sub-folder, which is then the worker's scope. */
const CACHE_NAME = "quillmar-shell-__BUILD_STAMP__";
const PRECACHE = ["./index.html", "./manifest.webmanifest"];
const CACHEABLE_TYPES = [
  "text/javascript",
  "application/javascript",
  "text/css",
  "application/wasm",
  "font/",
  "image/",
  "application/json",
  "audio/",
  "video/",
];

/** Non-GET requests, other origins and the cloud API are left to the browser. */
function shouldHandle(method, url, origin) {
  if (method !== "GET") return false;
  const u = new URL(url);
  if (u.origin !== origin) return false;
  return !u.pathname.startsWith("/api/");
}

function isCacheableType(contentType) {
  const type = String(contentType || "").toLowerCase();
  return CACHEABLE_TYPES.some((prefix) => type.startsWith(prefix));
}

/** A 200, same-origin answer of a static file type; HTML and octet-stream answers never are. */
function isCacheable(res) {
  return !!res && res.status === 200 && (res.type === "basic" || res.type === "default") && isCacheableType(res.headers.get("Content-Type"));
}

/** A hosting provider's interception page is HTML with status 200 too: only the app shell has id="root". */
async function isShellResponse(res) {
  if (!res || !res.ok) return false;
  if (!String(res.headers.get("Content-Type") || "").includes("text/html")) return false;
  try {
    return (await res.clone().text()).includes('id="root"');
  } catch {
    return false;
  }
}

async function navigate(request) {
  try {
    const res = await fetch(request, { cache: "no-store" });
    if (await isShellResponse(res)) return res;
  } catch {
    // offline: fall through to the cached shell
  }
  const cache = await caches.open(CACHE_NAME);
  const cached = (await cache.match("./index.html")) || (await cache.match("./"));
  if (cached) return cached;
  try {
    return await fetch(request);
  } catch {
    return Response.error();
  }
}

async function cacheFirst(request) {
  const cache = await caches.open(CACHE_NAME);
  const hit = await cache.match(request);
  if (hit) return hit;
  const res = await fetch(request);
  if (isCacheable(res)) cache.put(request, res.clone()).catch(() => undefined);
  return res;
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE_NAME)
      .then((cache) => cache.addAll(PRECACHE))
      .catch(() => undefined)
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n !== CACHE_NAME).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const req = event.request;
  if (!shouldHandle(req.method, req.url, self.location.origin)) return;
  event.respondWith(req.mode === "navigate" ? navigate(req) : cacheFirst(req));
});
