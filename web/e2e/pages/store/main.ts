// Test-only page (never part of the production build): opens the page store as the app does and hands
// it to the end-to-end test.
import * as store from "../../../store";

declare global {
  interface Window {
    __storeProbe?: { store: typeof store; ready: Promise<void> };
  }
}

window.__storeProbe = { store, ready: store.initRepository(store.rememberedSpace(null)) };
