// The site state every launcher follows (maintenance, forced update, announcement) and whether
// the game's assets need an update.
import type { SiteState } from "../../../ui/core/api/records.ts";
import { loadFixture } from "../fixtures.ts";

export interface SiteWorld {
  site: SiteState;
  assetsNeedUpdate: boolean;
}

export function seedSite(now: number): SiteWorld {
  return loadFixture<SiteWorld>("site.json", now);
}
