// The interface-side fault suites. They import the interface's own modules from ui/ and run
// in plain Node (no page, no request mocks): the servers they talk to are real, on loopback.
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const ui = fileURLToPath(new URL("../../ui/", import.meta.url));

export default {
  root: here,
  resolve: { alias: [{ find: /^vitest$/, replacement: `${ui}node_modules/vitest/dist/index.js` }] },
  server: { fs: { allow: [here, ui] } },
  test: {
    environment: "node",
    include: ["*.test.ts"],
    testTimeout: 900_000,
    env: { VITE_API_BASE_URL: "http://127.0.0.1:9/api" },
  },
};
