import type { FeatureRoutes } from "@/core/shell";
import { RecruitmentPage, type RecruitmentProjectHooks } from "./views/RecruitmentPage";

export function recruitmentRoutes(hooks: RecruitmentProjectHooks): FeatureRoutes {
  return { guarded: [{ path: "/recruitment", element: <RecruitmentPage {...hooks} /> }] };
}
