// Each account's notifications, newest first.
import type { NotificationRecord } from "../../../ui/core/api/records.ts";
import { loadFixture } from "../fixtures.ts";

/** `ownerOf` turns the fixture's e-mail address into the account's id. */
export function seedNotifications(
  now: number,
  ownerOf: (email: string) => string,
): Map<string, NotificationRecord[]> {
  const { notifications } = loadFixture<{ notifications: Record<string, NotificationRecord[]> }>(
    "notifications.json",
    now,
  );
  return new Map(Object.entries(notifications).map(([email, list]) => [ownerOf(email), list]));
}
