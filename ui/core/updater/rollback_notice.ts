import { invokeCommand } from "../bridge/api";
import type { Transport } from "../bridge/types";
import { t } from "../i18n";
import { useToastStore } from "../toasts";

/** Long enough to be read by a player who just watched the launcher come back by itself. */
export const ROLLBACK_NOTICE_MS = 12000;

function showRollback(version: string) {
  useToastStore.getState().addToast({
    type: "warning",
    title: t("app:updater.rolledBackTitle"),
    message: t("app:updater.rolledBack", { version }),
    duration: ROLLBACK_NOTICE_MS,
  });
}

/**
 * Tells the player, once, that the update to a version could not start on this computer and was
 * undone: the host kept the previous version, started it again and will not offer that version
 * again. The host answers the notice once; a failed read tells nothing rather than an error.
 */
export async function announceRollback(
  transport: Transport,
  show: (version: string) => void = showRollback,
): Promise<void> {
  const version = await invokeCommand(transport, "updater_take_rollback_notice").catch(() => null);
  if (version) show(version);
}
