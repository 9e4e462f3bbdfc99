import { useTranslation } from "react-i18next";
import { useSession } from "@/core/session";
import { Badge } from "@/core/widgets";
import { ServiceLogoTile, type LinkedService } from "../../linking/ServiceLogo";
import styles from "./tabs.module.css";

function ConnectionCard(props: {
  service: LinkedService;
  id?: string | null;
  name?: string | null;
}) {
  const { t } = useTranslation("settings");
  const linked = Boolean(props.id);
  return (
    <article
      className={styles.connection}
      data-service={props.service}
      aria-label={props.service === "discord" ? "Discord" : "Steam"}
    >
      <div className={styles.connectionTop}>
        <ServiceLogoTile service={props.service} />
        {linked ? (
          <Badge variant="success" dot>
            {t("connections.linked")}
          </Badge>
        ) : (
          <Badge variant="warning">{t("connections.notLinked")}</Badge>
        )}
      </div>
      <p className={styles.connectionName} data-linked={linked || undefined}>
        {props.name || t("connections.notLinked")}
      </p>
      {props.id && <p className={styles.mono}>{props.id}</p>}
    </article>
  );
}

/** Shows the links only; linking itself happens on the linking screen. */
export function ConnectionsTab() {
  const { t } = useTranslation("settings");
  const user = useSession((state) => state.user);
  return (
    <div className={styles.tab}>
      <h2 className={styles.tabTitle}>{t("connections.title")}</h2>
      <div className={styles.connections}>
        <ConnectionCard service="discord" id={user?.discordId} name={user?.discordUsername} />
        <ConnectionCard service="steam" id={user?.steamId} name={user?.steamUsername} />
      </div>
    </div>
  );
}
