/** The fourteen namespaces; "common" is where keys without a namespace are looked up. */
export const NAMESPACES = [
  "common",
  "layout",
  "auth",
  "linking",
  "settings",
  "activity",
  "app",
  "hub",
  "patchnotes",
  "reglement",
  "boutique",
  "tickets",
  "recruitment",
  "staff",
] as const;
export type Namespace = (typeof NAMESPACES)[number];

export const LANGUAGES = ["fr", "en"] as const;
export type Language = (typeof LANGUAGES)[number];

type Tree = { [key: string]: string | Tree };
export type Resources = Record<string, Record<string, Tree>>;

function isTree(value: unknown): value is Tree {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Later texts win; subtrees merge so two fragments can fill different parts of one branch. */
export function deepMerge(target: Tree, source: Tree): Tree {
  const out: Tree = { ...target };
  for (const [key, value] of Object.entries(source)) {
    const current = out[key];
    out[key] = isTree(current) && isTree(value) ? deepMerge(current, value) : value;
  }
  return out;
}

/**
 * Turns catalogue files keyed by path (".../<lng>/<namespace>.json" or
 * ".../<lng>/<namespace>.<fragment>.json") into i18next resources. The namespace's own file goes
 * first, then its fragments in name order, so the outcome does not depend on file discovery order.
 */
export function buildResources(files: Record<string, unknown>): Resources {
  const entries = Object.entries(files)
    .map(([path, content]) => {
      const match = /([^/]+)\/([^/.]+)((?:\.[^/.]+)*)\.json$/.exec(path);
      return match ? { lng: match[1]!, ns: match[2]!, fragment: match[3]!, content } : null;
    })
    .filter((entry): entry is NonNullable<typeof entry> => entry !== null && isTree(entry.content))
    .sort((a, b) =>
      a.fragment === b.fragment
        ? 0
        : a.fragment === ""
          ? -1
          : b.fragment === ""
            ? 1
            : a.fragment < b.fragment
              ? -1
              : 1,
    );

  // Only the namespaces found: i18next takes a namespace it holds, even empty, as loaded.
  const resources: Resources = {};
  for (const { lng, ns, content } of entries) {
    const byNs = (resources[lng] ??= {});
    byNs[ns] = deepMerge(byNs[ns] ?? {}, content as Tree);
  }
  return resources;
}

/** What the frame and the sign-in screen draw: the only texts in the first screen's chunk. */
export const FIRST_SCREEN_NAMESPACES = [
  "common",
  "layout",
  "auth",
  "app",
] as const satisfies readonly Namespace[];

/**
 * The French texts of the first screen, bundled with it: French is the language of a first start,
 * so it paints without waiting for a catalogue. Every other catalogue is a chunk of its own.
 */
export function firstScreenResources(): Resources {
  return buildResources(
    import.meta.glob(
      [
        "../../locales/fr/common.json",
        "../../locales/fr/layout.json",
        "../../locales/fr/auth.json",
        "../../locales/fr/app*.json",
      ],
      { eager: true, import: "default" },
    ),
  );
}

// Every catalogue but the bundled ones, each a chunk of its own.
const catalogueFiles = import.meta.glob<Tree>(
  [
    "../../locales/*/*.json",
    "!../../locales/fr/common.json",
    "!../../locales/fr/layout.json",
    "!../../locales/fr/auth.json",
    "!../../locales/fr/app*.json",
  ],
  { import: "default" },
);

/** One namespace of one language, its fragments merged, fetched from its own chunk. */
export async function loadCatalogue(lng: string, ns: string): Promise<Tree> {
  const wanted = Object.entries(catalogueFiles).filter(([path]) => {
    const [folder, file] = path.split("/").slice(-2);
    return folder === lng && file!.split(".")[0] === ns;
  });
  if (wanted.length === 0) throw new Error(`no catalogue ${lng}/${ns}`);
  const files = Object.fromEntries(
    await Promise.all(wanted.map(async ([path, load]) => [path, await load()] as const)),
  );
  return buildResources(files)[lng]![ns]!;
}
