// Storage keys of cloud sign-in and sync. Secrets (token, login password, passphrase) live in the
// secret store (`SECRET_KEYS` of web/host), never in local storage; these are the plain ones.

/** Local storage: this installation's device id and an optional device name. */
export const DEVICE_KEYS = {
  id: "qm.device.id",
  name: "qm.device.name",
} as const;

/** Sync state in local storage; all but `settings` and `bookAliases` are per account (see `scopedSyncStore`). */
export const SYNC_KEYS = {
  settings: "qm.sync.settings",
  queue: "qm.sync.queue",
  conflicts: "qm.sync.conflicts",
  base: "qm.sync.base",
  cursor: "qm.sync.cursor",
  /** other devices' book ids whose records wait for the book here (not per account) */
  bookAliases: "qm.sync.bookAliases",
} as const;

/** The account suffix when no account is set. */
export const LOCAL_ACCOUNT = "__local__";
