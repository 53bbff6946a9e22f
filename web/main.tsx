import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installEarlyHooks } from "./shell/boot/earlyHooks";
import { startServiceWorkerStep } from "./shell/sw/serviceWorker";
import { installTestHooks } from "./shell/testHooks";
import { BootGate } from "./shell/app/BootGate";
import { App } from "./shell/app/App";
import "./styles/index.css";

installEarlyHooks();
startServiceWorkerStep();
installTestHooks();

const el = document.getElementById("root");
if (el) {
  createRoot(el).render(
    <StrictMode>
      <BootGate>
        <App />
      </BootGate>
    </StrictMode>,
  );
}
