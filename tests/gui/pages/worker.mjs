// A module worker for the desktop smoke test.
import { double } from "./double.mjs";
self.onmessage = (e) => self.postMessage(double(e.data));
