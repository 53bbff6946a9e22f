// Test-only page (never part of the production build): opens the page store as the app does and hands
// it to the end-to-end test, with what a test needs to write an image as an earlier version did.
import * as store from "../../../store";
import { loadBrowserEngine } from "../../../store/engine";
import { startFoldWorker } from "../../../store/foldWorker";
import { DbImageStore } from "../../../store/imageStore";

declare global {
  interface Window {
    __storeProbe?: {
      store: typeof store;
      ready: Promise<void>;
      loadBrowserEngine: typeof loadBrowserEngine;
      DbImageStore: typeof DbImageStore;
      startFoldWorker: typeof startFoldWorker;
    };
  }
}

window.__storeProbe = { store, ready: store.initRepository(store.rememberedSpace(null)), loadBrowserEngine, DbImageStore, startFoldWorker };
