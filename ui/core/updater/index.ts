import type { Transport, UpdaterMembers } from "../bridge/types";
import { t } from "../i18n";
import { createUpdateCycle } from "./cycle";
import { startUpdateSchedule } from "./schedule";

export { createUpdateCycle } from "./cycle";
export { startUpdateSchedule } from "./schedule";
export { updaterErrorText } from "./error_text";
export { downloadPercent } from "./progress";

/**
 * The `updater` members of `window.api`, built on the bridge's transport; building them starts
 * the page's update schedule. Pass it to `installBridge({ updater: createUpdater })`.
 */
export function createUpdater(transport: Transport): UpdaterMembers {
  const cycle = createUpdateCycle(transport, { translate: t });
  startUpdateSchedule(cycle.members.check, () => cycle.state.lastStart);
  return cycle.members;
}
