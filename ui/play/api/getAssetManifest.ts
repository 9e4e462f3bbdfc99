import type { AssetManifest } from "../../core/api/records";
import type { PlayHttp } from "./playHttp";

export function getAssetManifest(http: PlayHttp): Promise<Partial<AssetManifest> | null> {
  return http.get<Partial<AssetManifest> | null>("/assets/manifest");
}
