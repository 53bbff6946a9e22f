/*
 * Returns two page scripts as raw string literals; each installs one click listener that cancels a
 * qualifying link click and passes the address to a plugin command through
 * window.__QUILLMAR_IPC__, logging a refusal to the console.
 */
#include "shell/link_scripts.h"

namespace qm::shell {

// Listens on document.body, attaching after DOMContentLoaded while the document is still loading;
// only "_blank" links whose href matches http(s), mailto or tel are taken.
std::string shell_link_script() {
  return R"JS((() => {
  const external = /^(https?:|mailto:|tel:)/i;
  const attach = () => {
    document.body.addEventListener("click", (e) => {
      const a = e.target instanceof Element ? e.target.closest("a") : null;
      if (!a || !a.href || a.target !== "_blank" || !external.test(a.href)) return;
      e.preventDefault();
      const ipc = window.__QUILLMAR_IPC__;
      if (ipc) ipc.invoke("plugin:shell|open", { path: a.href }).catch((err) => console.warn("[shell] open refused:", err));
    });
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", attach, { once: true });
  else attach();
})();)JS";
}

// Listens on window, which runs after body listeners, so the defaultPrevented check skips clicks
// another listener already took; non-primary buttons, Meta and Alt clicks and unparsable hrefs are
// also left alone.
std::string opener_link_script() {
  return R"JS((() => {
  const protocols = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const a = e.target instanceof Element ? e.target.closest("a") : null;
    if (!a || !a.href) return;
    if (!(a.target === "_blank" || e.ctrlKey || e.shiftKey)) return;
    let url;
    try {
      url = new URL(a.href);
    } catch (err) {
      return;
    }
    if (!protocols.includes(url.protocol)) return;
    e.preventDefault();
    const ipc = window.__QUILLMAR_IPC__;
    if (ipc) ipc.invoke("plugin:opener|open_url", { url: a.href }).catch((err) => console.warn("[opener] open refused:", err));
  });
})();)JS";
}

}  // namespace qm::shell
