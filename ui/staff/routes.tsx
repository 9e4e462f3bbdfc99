import type { FeatureRoutes } from "@/core/shell";
import { StaffPage } from "./StaffPage";

export const staffRoutes: FeatureRoutes = {
  staff: [{ path: "/staff", element: <StaffPage /> }],
};
