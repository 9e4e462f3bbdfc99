import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "@/core/theme";
import { readPendingAtStart } from "@/accounts/auth/pending_verification";
import { installBridge } from "@/core/bridge";
import { initI18n } from "@/core/i18n";
import { createUpdater } from "@/core/updater";
import {
  createQueryClient,
  createShellRouter,
  installInputLockdown,
  startShellSync,
} from "@/core/shell";
import { AppRoot } from "./AppRoot";
import { reportFirstScreen } from "./first_paint";
import { prefetchAtIdle } from "./lazy_feature";
import { appRoutes, lazyFeatures } from "./routes";

/**
 * Start-up, in this order. The entry runs it once the intro's clip is on screen, or its head start
 * is over: the clip covers the first frame.
 */
export async function startInterface() {
  // Building the updater members also starts the update schedule. An English start fetches its
  // first-screen catalogue meanwhile (a French one has it bundled), and the sign-in screen's one
  // host read is answered before its first frame rather than after it.
  await Promise.all([
    initI18n(),
    installBridge({ updater: createUpdater }).then(readPendingAtStart),
  ]);
  installInputLockdown();
  const queryClient = createQueryClient();
  const router = createShellRouter(appRoutes);
  startShellSync(router, queryClient);
  reportFirstScreen();
  // The other features' chunks, once the first screen has had its frame.
  requestAnimationFrame(() => requestAnimationFrame(() => prefetchAtIdle(lazyFeatures)));
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <AppRoot router={router} queryClient={queryClient} />
    </StrictMode>,
  );
}
