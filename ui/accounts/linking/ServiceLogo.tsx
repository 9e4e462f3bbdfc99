// Simplified marks of the two services, drawn here because the icon set carries no brand logos,
// and the tile that shows one wherever an account's link to the service is shown.
import { LockKeyhole } from "lucide-react";
import styles from "./ServiceLogo.module.css";

export type LinkedService = "discord" | "steam";

export function DiscordLogo({ size = 22 }: { size?: number }) {
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} aria-hidden="true" fill="currentColor">
      <path d="M19.3 5.4A16.6 16.6 0 0 0 15.2 4l-.5 1a15.3 15.3 0 0 0-5.4 0l-.5-1a16.5 16.5 0 0 0-4.1 1.4C2.1 9.3 1.4 13.1 1.7 16.8a16.7 16.7 0 0 0 5 2.6l1.1-1.7a10.8 10.8 0 0 1-1.7-.8l.4-.3a11.9 11.9 0 0 0 11 0l.4.3c-.5.3-1.1.6-1.7.8l1.1 1.7a16.6 16.6 0 0 0 5-2.6c.4-4.3-.7-8-2.9-11.4ZM8.7 14.6c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2Zm6.6 0c-1 0-1.8-.9-1.8-2s.8-2 1.8-2 1.8.9 1.8 2-.8 2-1.8 2Z" />
    </svg>
  );
}

export function SteamLogo({ size = 22 }: { size?: number }) {
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} aria-hidden="true" fill="currentColor">
      <path d="M12 2a10 10 0 0 0-9.96 9.2l5.36 2.2a2.8 2.8 0 0 1 1.6-.5h.15l2.4-3.47v-.05a3.8 3.8 0 1 1 3.8 3.8h-.09l-3.42 2.44v.13a2.85 2.85 0 0 1-5.65.52L2.4 14.8A10 10 0 1 0 12 2Z" />
      <path d="M8.3 17.3l-1.23-.5a2.1 2.1 0 1 0 1.15-2.86l1.27.52a1.55 1.55 0 1 1-1.19 2.84Z" />
      <circle cx="15.35" cy="9.38" r="2.5" />
    </svg>
  );
}

/** The service's mark on its brand colour; a padlock on grey while the service cannot be linked yet. */
export function ServiceLogoTile({
  service,
  locked = false,
}: {
  service: LinkedService;
  locked?: boolean;
}) {
  return (
    <span className={styles.tile} data-service={service} data-locked={locked || undefined}>
      {locked ? (
        <LockKeyhole size={20} aria-hidden="true" />
      ) : service === "discord" ? (
        <DiscordLogo />
      ) : (
        <SteamLogo />
      )}
    </span>
  );
}
