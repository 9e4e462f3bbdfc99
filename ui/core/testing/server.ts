import { setupServer } from "msw/node";

/**
 * One MSW server for every unit suite. Each test adds its own handlers with `server.use(...)`;
 * a request nobody handles fails the test, so no test reaches the network by accident.
 */
export const server = setupServer();

/** The web API base every unit suite is built with (vite.config.ts sets VITE_API_BASE_URL). */
export const API = "http://api.test/api";
