// Export choices kept in local storage as JSON and read back through a normalizer: an unreadable value
// gives the defaults, a full or blocked storage keeps the choice for this opening only.

export function loadStoredOptions<T>(key: string, normalize: (value: unknown) => T, storage: Pick<Storage, "getItem"> | undefined): T {
  try {
    const raw = storage?.getItem(key);
    return normalize(raw ? JSON.parse(raw) : null);
  } catch {
    return normalize(null);
  }
}

export function saveStoredOptions<T>(key: string, options: T, normalize: (value: unknown) => T, storage: Pick<Storage, "setItem"> | undefined): void {
  try {
    storage?.setItem(key, JSON.stringify(normalize(options)));
  } catch {
    // kept for this opening only
  }
}
