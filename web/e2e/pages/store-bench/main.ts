// Test-only page (never part of the production build): the store's save benchmark in Chromium.
import { describeSaveBench, runSaveBench } from "../../../store/saveBench";

declare global {
  interface Window {
    __storeBench?: typeof runSaveBench;
    __describeSaveBench?: typeof describeSaveBench;
  }
}
window.__storeBench = runSaveBench;
window.__describeSaveBench = describeSaveBench;
