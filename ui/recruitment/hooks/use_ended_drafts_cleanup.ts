import { useEffect, useRef } from "react";
import type { ApplicationRecord } from "@/core/api/records";
import { draftKey } from "../model/answer_draft";
import { hasEnded } from "../model/application_stage";

/**
 * The Answer drafts of applications that ended without a submit (withdrawn or transferred) are
 * never read again: they leave the settings file. Each is deleted once while the page is shown;
 * a failed delete is tried again with the next read of the applications.
 */
export function useEndedDraftsCleanup(applications: readonly ApplicationRecord[] | undefined) {
  const deleted = useRef(new Set<string>());
  useEffect(() => {
    for (const application of applications ?? []) {
      if (!hasEnded(application) || deleted.current.has(application.id)) continue;
      deleted.current.add(application.id);
      window.api.store
        .delete(draftKey(application.id))
        .catch(() => deleted.current.delete(application.id));
    }
  }, [applications]);
}
