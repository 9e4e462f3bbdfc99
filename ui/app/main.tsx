import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installBridge } from "../core/bridge";
import { initI18n } from "../core/i18n";

async function start() {
  initI18n();
  await installBridge();
  createRoot(document.getElementById("root")!).render(<StrictMode>{null}</StrictMode>);
}

void start();
