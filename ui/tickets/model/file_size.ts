// A file's size as the attachment chips write it: MiB with one decimal above 1 MiB, else whole KiB.

const MIB = 1024 * 1024;

export interface SizeText {
  key: "tickets:units.mb" | "tickets:units.kb";
  size: string;
}

export function fileSizeText(bytes: number): SizeText {
  if (bytes > MIB) return { key: "tickets:units.mb", size: (bytes / MIB).toFixed(1) };
  return { key: "tickets:units.kb", size: String(Math.round(bytes / 1024)) };
}
