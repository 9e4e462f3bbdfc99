export const STAFF_ROLES = ["STAFF", "MODERATOR", "ADMIN", "SUPERADMIN"] as const;

export const REFRESH_VISIBLE_MS = 20000;
export const REFRESH_HIDDEN_MS = 120000;
export const HEARTBEAT_MS = 5000;
export const STREAM_RESTART_MS = 2500;
export const QUERY_RETRY_DELAY_MS = 1000;
export const QUERY_STALE_MS = 30000;
export const FIRST_ROUTE = "/auth";

/** Whether a role code is one of the staff roles; codes compare after upper-casing. */
export function isStaffRole(role: string | null | undefined): boolean {
  return (
    typeof role === "string" && (STAFF_ROLES as readonly string[]).includes(role.toUpperCase())
  );
}
