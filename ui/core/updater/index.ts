import type { Transport, UpdaterMembers } from "../bridge/types";
import { t } from "../i18n";
import { createUpdateCycle } from "./cycle";
import { announceRollback } from "./rollback_notice";
import { FIRST_CHECK_MS, startUpdateSchedule } from "./schedule";

export { createUpdateCycle } from "./cycle";
export { startUpdateSchedule } from "./schedule";
export { updaterErrorText } from "./error_text";
export { downloadPercent } from "./progress";

/**
 * The `updater` members of `window.api`, built on the bridge's transport; building them starts
 * the page's update schedule. Pass it to `installBridge({ updater: createUpdater })`. An update
 * undone at this start is told when the schedule first looks, once the frame and its texts are
 * there.
 */
export function createUpdater(transport: Transport): UpdaterMembers {
  const cycle = createUpdateCycle(transport, { translate: t });
  startUpdateSchedule(cycle.members.check, () => cycle.state.lastStart);
  window.setTimeout(() => void announceRollback(transport), FIRST_CHECK_MS);
  return cycle.members;
}
