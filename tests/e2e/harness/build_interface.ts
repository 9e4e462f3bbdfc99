// Builds the interface the journeys serve, once for a whole run: make test-e2e runs this, then
// names the folder in TARNWICK_E2E_INTERFACE for the suites.
//   node --import tsx harness/build_interface.ts OUT_DIR
import { buildInterfaceTemplate } from "./build.ts";

const [outDir] = process.argv.slice(2);
if (!outDir) throw new Error("usage: build_interface.ts OUT_DIR");
await buildInterfaceTemplate(outDir, process.env.HOME ?? outDir);
