import { ExternalLink, ShieldCheck } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Navigate } from "react-router";
import { siteUrl } from "@/core/api/config";
import { useSession } from "@/core/session";
import { isStaffRole } from "@/core/shell";
import { Button } from "@/core/widgets";
import styles from "./StaffPage.module.css";

export const ADMIN_PANEL_PATH = "/panel/admin/";

export function adminPanelUrl(site: string = siteUrl): string {
  return site.replace(/\/+$/, "") + ADMIN_PANEL_PATH;
}

/** The staff's door to the web administration panel; anybody else is sent back to the hub. */
export function StaffPage() {
  const { t } = useTranslation("staff");
  const role = useSession((state) => state.user?.role);
  if (!isStaffRole(role)) return <Navigate to="/hub" replace />;
  return (
    <div className={styles.page}>
      <section className={styles.card}>
        <span className={styles.tile} aria-hidden="true">
          <ShieldCheck size={30} />
        </span>
        <h1 className={styles.title}>{t("title")}</h1>
        <p className={styles.description}>{t("description")}</p>
        <Button
          variant="primary"
          size="lg"
          trailingIcon={<ExternalLink size={16} />}
          onClick={() => void window.api.shell.openExternal(adminPanelUrl()).catch(() => {})}
        >
          {t("openPanel")}
        </Button>
      </section>
    </div>
  );
}
