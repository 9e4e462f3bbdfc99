import type { FeatureRoutes } from "@/core/shell";
import { RecruitmentPage } from "./views/RecruitmentPage";

export const recruitmentRoutes: FeatureRoutes = {
  guarded: [{ path: "/recruitment", element: <RecruitmentPage /> }],
};
