import { api } from "@/core/api/client";
import type { AssetManifest } from "@/core/api/records";

export async function getAssetManifest(): Promise<Partial<AssetManifest> | null> {
  const { data } = await api.get<Partial<AssetManifest> | null>("/assets/manifest");
  return data;
}
