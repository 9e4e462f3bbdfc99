// The launcher release the update feed offers.
export interface Release {
  version: string;
  notes: string;
  pubDate: string;
  /** Target-architecture keys ("windows-x86_64") the package is offered to. */
  platforms: string[];
  fileName: string;
  filePath: string;
  /** Base64 of the whole minisign signature file. */
  signature: string;
  /** Serves the package at this rate instead of at once (a slow connection), when set. */
  bytesPerSecond?: number;
  /** The package's validator: a resumed download names it in If-Range. */
  etag: string;
  /** The next transfer of the package breaks off after this many bytes of the file (once). */
  cutAtByte?: number;
}
