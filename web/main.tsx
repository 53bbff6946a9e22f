import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installEarlyHooks } from "./app/boot/earlyHooks";
import { startServiceWorkerStep } from "./app/sw/serviceWorker";
import { installTestHooks } from "./app/testHooks";
import { BootGate } from "./app/frame/BootGate";
import { App } from "./app/frame/App";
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
