// Console reporting installed when the main script is evaluated, before anything renders.

function reasonText(reason: unknown): string {
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === "object" && "message" in reason) return String((reason as { message: unknown }).message);
  return String(reason);
}

export function installEarlyHooks(target: Window = window): void {
  target.addEventListener("error", (ev) => {
    console.error("[uncaught]", ev.message || ev);
  });
  target.addEventListener("unhandledrejection", (ev) => {
    const text = reasonText(ev.reason);
    // The PDF engine cancels superseded page renders this way; that is not a fault.
    if (text.includes("RenderingCancelled")) {
      ev.preventDefault();
      return;
    }
    console.error("[unhandled rejection]", text);
  });
}
