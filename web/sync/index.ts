// Cloud account and sync: what other features use.
export { AUTH_CHANGED_EVENT, authHeaders, clearAuthToken, getAuthToken, isLoggedIn, loadAuthToken, notifyAuthChanged, setAuthToken } from "./auth";
export { cloudBaseUrl, joinUrl, timeoutSignal } from "./cloudBase";
export { deviceHeaders, getDeviceId, getDeviceName, getPlatformName } from "./device";
export { isValidAccount, normalizeAccount } from "./account";
export { checkSignIn, loginAccount, registerAccount, signInOrRegister, type SignInOutcome, type SignInResult } from "./signIn";
export * from "./records";
export { lastWriterWins, mergeSyncRecords, resolvedRecord, type MergeOptions, type MergeResult } from "./merge";
export { createSyncKeyValueStore, type SyncKeyValueStore } from "./kvStore";
export { defaultSyncSettings, readSyncSettings, writeSyncSettings, type SyncSettings } from "./settings";
export { scopedSyncStore, type AccountSyncState } from "./localState";
export { decryptEnvelope, deriveSyncKey, deriveSyncSalt, encryptRecord, generatePassphrase, type SyncEnvelope } from "./crypto";
export { queueBookDeletes, queueBookmarkDelete, queueMarkDelete, setDeletionSink, type DeletionRequest } from "./deletes";
export { createSyncEngine, initialSyncState, type SyncEngine, type SyncEngineDeps, type SyncGlue, type SyncState, type SyncStatus } from "./engine";
export { createSyncTransport, type SyncTransport } from "./transport";
export { getSyncEngine, installSyncEngine, queueSyncChange, syncAccountForBoot } from "./pageSync";
export { AccountPanel } from "./account/AccountPanel";
export { storedAccountName } from "./account/session";
