import clsx from "clsx";
import {
  BadgeCheck,
  Bell,
  BookOpen,
  Crown,
  House,
  Newspaper,
  Settings,
  Shield,
  ShoppingBag,
  Ticket,
} from "lucide-react";
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router";
// The coin is drawn 16 px square: its own small picture, not the shop's 256 px one.
import quillet from "@assets/quillet_coin.png";
import type { UserRecord } from "../api/records";
import { formatNumber } from "../i18n/format";
import { IconButton, useDismiss } from "../widgets";
import { useNotifications } from "./api/get_notifications";
import { useShopOverview } from "./api/get_shop_overview";
import { CONNECTION_LABELS, connectionState, useOnline } from "./connection";
import { avatarLetter, avatarUrl } from "./identity";
import { roleLabel, visibleNavItems, type NavIcon, type NavProject } from "./navigation";
import { NotificationCentre } from "./NotificationCentre";
import styles from "./Sidebar.module.css";

const icons: Record<NavIcon, ReactNode> = {
  house: <House aria-hidden="true" />,
  bag: <ShoppingBag aria-hidden="true" />,
  shield: <Shield aria-hidden="true" />,
  book: <BookOpen aria-hidden="true" />,
  newspaper: <Newspaper aria-hidden="true" />,
  ticket: <Ticket aria-hidden="true" />,
  crown: <Crown aria-hidden="true" />,
};

function Avatar({ user }: { user: UserRecord | null }) {
  const src = avatarUrl(user);
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [src]);
  return (
    <span className={styles.avatarLetter} data-testid="avatar">
      {avatarLetter(user?.username)}
      {src && !failed && (
        <img
          className={styles.avatarPicture}
          src={src}
          alt=""
          draggable={false}
          onError={() => setFailed(true)}
        />
      )}
    </span>
  );
}

export interface SidebarProps {
  user: UserRecord | null;
  project: NavProject | null;
}

export function Sidebar({ user, project }: SidebarProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const signedIn = user !== null;
  const notifications = useNotifications(signedIn);
  const overview = useShopOverview(signedIn);
  const online = useOnline();
  const [open, setOpen] = useState(false);
  const bellRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const panelId = useId();

  const connection = connectionState(online, notifications.isError);
  const unread = notifications.data?.unread ?? 0;
  const balance = overview.data?.creditBalance ?? 0;
  const banned = Boolean(user?.ban);
  const items = visibleNavItems(project, user);

  // The gear sits beside the bell but is outside: pressing it closes the centre before the settings open.
  useDismiss(
    open,
    (cause) => {
      setOpen(false);
      if (cause === "escape") bellRef.current?.focus();
    },
    [bellRef, panelRef],
  );

  const toggleCentre = () => {
    if (!open) void notifications.refetch();
    setOpen(!open);
  };

  const role = roleLabel(user?.role);
  const brand = t("layout:sidebar.brand");
  return (
    <aside className={styles.sidebar} data-testid="sidebar">
      <div className={styles.brand} aria-hidden="true" data-testid="sidebar-brand">
        <span className={styles.brandMark}>{brand.charAt(0)}</span>
        <span className={styles.brandName}>{brand}</span>
      </div>

      <div className={styles.identity}>
        <div className={styles.avatarWrap}>
          <Avatar user={user} />
          <span
            className={styles.dot}
            data-status-dot
            data-state={connection}
            data-testid="connection-dot"
            role="img"
            aria-label={t(CONNECTION_LABELS[connection])}
            title={t(CONNECTION_LABELS[connection])}
          />
        </div>
        <div className={styles.who}>
          <p className={styles.name}>
            <span className={styles.nameText} data-testid="player-name">
              {user?.username || t("layout:sidebar.defaultUsername")}
            </span>
            {user?.discordId && (
              <BadgeCheck
                className={styles.verified}
                aria-hidden="true"
                data-testid="verified-badge"
              />
            )}
          </p>
          <p className={styles.role}>{role ?? t("layout:sidebar.defaultUsername")}</p>
        </div>
        <div className={styles.side}>
          <div className={styles.sideButtons}>
            <IconButton
              ref={bellRef}
              label={t("layout:sidebar.notifications.title")}
              icon={<Bell />}
              variant="subtle"
              size={32}
              indicator={unread > 0}
              active={open}
              aria-expanded={open}
              aria-controls={open ? panelId : undefined}
              onClick={toggleCentre}
            />
            <IconButton
              label={t("layout:sidebar.settingsTooltip")}
              icon={<Settings />}
              variant="subtle"
              size={32}
              active={pathname === "/settings"}
              onClick={() => {
                navigate("/settings");
              }}
            />
            {open && <NotificationCentre ref={panelRef} list={notifications.data} id={panelId} />}
          </div>
          <p className={styles.balance} data-testid="balance">
            <span className={styles.balanceValue}>{formatNumber(balance)}</span>
            <img className={styles.coin} src={quillet} alt="" draggable={false} />
          </p>
        </div>
      </div>

      <nav className={styles.nav}>
        <ul className={styles.navList}>
          {items.map((item) => {
            const active = pathname === item.route || pathname.startsWith(`${item.route}/`);
            const restricted = banned && item.route === "/boutique";
            return (
              <li key={item.route}>
                <button
                  type="button"
                  className={clsx(
                    styles.navItem,
                    active && styles.active,
                    restricted && styles.restricted,
                  )}
                  aria-current={active ? "page" : undefined}
                  aria-disabled={restricted || undefined}
                  title={restricted ? t("layout:sidebar.restrictedAccess") : undefined}
                  onClick={() => {
                    if (!restricted) navigate(item.route);
                  }}
                >
                  <span className={styles.navIcon}>{icons[item.icon]}</span>
                  <span className={styles.navLabel}>{t(item.label)}</span>
                </button>
              </li>
            );
          })}
        </ul>
      </nav>
    </aside>
  );
}
