import { setupServer } from "msw/node";

/**
 * One MSW server for every unit suite. Each test adds its own handlers with `server.use(...)`;
 * a request nobody handles fails the test, so no test reaches the network by accident.
 */
export const server = setupServer();
