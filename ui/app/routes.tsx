import { buildRoutes, type FeatureRoutes } from "../core/shell";
import { playRoutes } from "../play/routes";

/**
 * The route table. Each feature exports its FeatureRoutes from ui/<feature>/routes.tsx and gets
 * one line here; the shell puts them in the frame, behind the guard and in the signed-in layout.
 */
const features: FeatureRoutes[] = [playRoutes];

export const appRoutes = buildRoutes(features, {});
