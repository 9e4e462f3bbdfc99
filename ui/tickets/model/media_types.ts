// The one table of the files a ticket carries: each extension's media type, by kind.

const MEDIA_TYPES = {
  image: {
    jpg: "image/jpeg",
    jpeg: "image/jpeg",
    png: "image/png",
    gif: "image/gif",
    webp: "image/webp",
  },
  video: { mp4: "video/mp4", webm: "video/webm", mov: "video/quicktime" },
} as const;

export type MediaKind = keyof typeof MEDIA_TYPES;

const byExtension = new Map<string, { kind: MediaKind; type: string }>(
  (Object.keys(MEDIA_TYPES) as MediaKind[]).flatMap((kind) =>
    Object.entries(MEDIA_TYPES[kind]).map(
      ([extension, type]) => [extension, { kind, type }] as const,
    ),
  ),
);

/** Every accepted media type once, images first. */
export const ACCEPTED_MIME_TYPES: readonly string[] = [
  ...new Set([...byExtension.values()].map((entry) => entry.type)),
];

/** What a lower-case extension is, or undefined for a file no ticket carries. */
export function mediaOfExtension(extension: string): { kind: MediaKind; type: string } | undefined {
  return byExtension.get(extension);
}
