// The dock's own light or dark theme, stored under qm.ai.theme; unset, it follows the system's scheme.
export type DockTheme = "light" | "dark";
export const DOCK_THEME_KEY = "qm.ai.theme";

export function initialDockTheme(): DockTheme {
  try {
    const stored = localStorage.getItem(DOCK_THEME_KEY);
    if (stored === "light" || stored === "dark") return stored;
  } catch {
    // storage unreadable: the system decides
  }
  return typeof matchMedia === "function" && matchMedia("(prefers-color-scheme: light)").matches ? "light" : "dark";
}

export function storeDockTheme(theme: DockTheme): void {
  try {
    localStorage.setItem(DOCK_THEME_KEY, theme);
  } catch {
    // not stored: the next dock starts from the system's scheme
  }
}
