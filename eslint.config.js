// Lint for every TypeScript project of the tree: the interface (ui/), the stand-in API (devapi/),
// the test harnesses and journeys (tests/) and the benchmarks (bench/). `make test-lint` runs it.
import { readdirSync } from "node:fs";
import path from "node:path";
import js from "@eslint/js";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import checkFile from "eslint-plugin-check-file";
import { importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const root = import.meta.dirname;

// The interface's layers: core -> features -> app. Every folder of ui/ that is not core, app or
// a resource folder (locales; public, the files Vite copies as they are) is a feature, so a new
// feature folder is checked without being listed here.
const NOT_FEATURES = new Set(["core", "app", "locales", "public", "node_modules"]);
const features = readdirSync(path.join(root, "ui"), { withFileTypes: true })
  .filter(
    (entry) =>
      entry.isDirectory() && !NOT_FEATURES.has(entry.name) && !entry.name.startsWith("dist"),
  )
  .map((entry) => entry.name);
const ui = (folder) => `./ui/${folder}`;

const layerZones = [
  {
    target: ui("core"),
    from: [ui("app"), ...features.map(ui)],
    message: "core is the bottom layer: it imports no feature and no app code.",
  },
  ...features.map((feature) => ({
    target: ui(feature),
    from: ui("app"),
    message: "A feature does not import the app that assembles it.",
  })),
  ...features.flatMap((feature) => {
    const others = features.filter((other) => other !== feature);
    return others.length === 0
      ? []
      : [
          {
            target: ui(feature),
            from: others.map(ui),
            except: ["./index.ts"],
            message: "Another feature is reached only through its public entry (@/<feature>).",
          },
        ];
  }),
];

// The file names of CONTRIBUTING.md's "Names". A `.tsx` module is a component (`PascalCase`) or
// a module that only happens to hold JSX (`routes.tsx`, `providers.tsx`); a stylesheet is a
// component's own (`PascalCase.module.css`) or shared by the views of one folder
// (`shop.module.css`). Tests take the name of what they check, with a `.test` (or
// `.property.test`) before the extension, so `ignoreMiddleExtensions` reads only the first part.
const PASCAL_OR_SNAKE = "@(+([A-Z])*([a-zA-Z0-9])|+([a-z])*([a-z0-9])*(_+([a-z0-9])))";
const fileNaming = [
  "error",
  {
    "**/*.{ts,mts,js,mjs}": "SNAKE_CASE",
    "**/*.tsx": PASCAL_OR_SNAKE,
    "**/*.module.css": PASCAL_OR_SNAKE,
    "**/!(*.module).css": "SNAKE_CASE",
  },
  {
    ignoreMiddleExtensions: true,
    errorMessage:
      'The file name "{{ target }}" breaks the names of CONTRIBUTING.md: components ' +
      "PascalCase.tsx with PascalCase.module.css, every other module snake_case.ts, " +
      "tests <name>.test.ts(x).",
  },
];
// Names that the tools choose: Vite's and Vitest's configuration and Vite's type declarations.
const TOOL_FILES = ["**/vite.config.ts", "**/vitest.config.mts", "**/vite-env.d.ts"];

// import-x reads the modules an import names (for its cycles) only when it knows how to parse
// them; the resolvers are set per project below.
const { "import-x/resolver": _, ...importXTypeScript } = importX.flatConfigs.typescript.settings;

export default tseslint.config(
  {
    ignores: [
      "**/node_modules/",
      "**/dist*/",
      "tools/",
      "build/",
      "out/",
      "assets/",
      "fuzz/",
      "tests/e2e/output/",
      "tests/windows/output/",
    ],
  },
  {
    files: ["ui/**/*.{ts,tsx}", "devapi/**/*.ts", "tests/**/*.{ts,mts,js,mjs}", "bench/**/*.ts"],
    ignores: TOOL_FILES,
    plugins: { "check-file": checkFile },
    rules: {
      "check-file/filename-naming-convention": fileNaming,
      // A test is `*.test.ts(x)`, however another tool would call it.
      "check-file/filename-blocklist": ["error", { "**/*.spec.*": "*.test.*" }],
    },
  },
  {
    // ESLint reads no CSS, so the plugin's processor hands it each stylesheet as an empty
    // script: only its name is checked.
    files: ["ui/**/*.css"],
    processor: "check-file/eslint-processor-check-file",
    plugins: { "check-file": checkFile },
  },
  {
    files: ["ui/**/*.css/**"],
    plugins: { "check-file": checkFile },
    rules: {
      "check-file/filename-naming-convention": fileNaming,
    },
  },
  {
    files: [
      "ui/**/*.{ts,tsx}",
      "devapi/**/*.ts",
      "tests/**/*.{ts,mts,js,mjs}",
      "bench/**/*.ts",
      "src/**/*.mjs",
      "*.js",
    ],
    extends: [js.configs.recommended, tseslint.configs.recommended],
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrors: "none" },
      ],
    },
  },
  {
    // A promise nobody awaits or catches is how a view gets stuck with no message: these need the
    // types, so they run on the files of the TypeScript projects.
    files: ["ui/**/*.{ts,tsx}", "devapi/src/**/*.ts", "tests/e2e/**/*.ts"],
    languageOptions: { parserOptions: { projectService: true, tsconfigRootDir: root } },
    rules: {
      "@typescript-eslint/no-floating-promises": [
        "error",
        {
          allowForKnownSafeCalls: [
            // node:test's runner awaits the suites and tests these return.
            { from: "package", package: "node:test", name: ["describe", "suite", "test", "it"] },
            // A navigation's promise never rejects: a route that fails shows its error element.
            { from: "package", package: "react-router", name: "NavigateFunction" },
          ],
        },
      ],
      "@typescript-eslint/no-misused-promises": "error",
    },
  },
  {
    files: ["devapi/**/*.ts", "tests/**/*.{ts,mts,mjs}", "bench/**/*.ts", "src/**/*.mjs", "*.js"],
    plugins: { "import-x": importX },
    languageOptions: { globals: globals.node },
    settings: importXTypeScript,
    rules: {
      // Node runs these files itself, so a relative import names the file it means, extension included.
      "import-x/extensions": ["error", "always", { ignorePackages: true }],
      "import-x/no-cycle": "error",
    },
  },
  {
    // Scripts the hardening suite loads into the launcher's page.
    files: ["tests/hardening/page/**/*.js"],
    languageOptions: { globals: globals.browser, sourceType: "script" },
  },
  {
    files: ["ui/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    settings: {
      ...importXTypeScript,
      "import-x/resolver-next": [
        createTypeScriptImportResolver({ project: path.join(root, "ui/tsconfig.json") }),
      ],
    },
    rules: {
      // The two classic hook rules; the React Compiler's rules stay off, as the interface is not
      // built with the compiler.
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      // An import the resolver cannot follow would pass the layer zones unseen.
      "import-x/no-unresolved": "error",
      "import-x/no-restricted-paths": ["error", { basePath: root, zones: layerZones }],
      // Two modules that import each other (however far round) have no order in which both
      // are ready: one of them reads the other's exports before they exist.
      "import-x/no-cycle": "error",
    },
  },
);
