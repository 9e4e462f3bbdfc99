export { OpenLayout, SignedInLayout, type SignedInLayoutProps } from "./SignedInLayout";
export { Sidebar, type SidebarProps } from "./Sidebar";
export { NotificationCentre } from "./NotificationCentre";
export { CONNECTION_LABELS, connectionState, useOnline, type ConnectionState } from "./connection";
export { avatarLetter, avatarUrl, DISCORD_IMAGE_ORIGIN } from "./identity";
export {
  isWhitelisted,
  NAV_ITEMS,
  roleLabel,
  STAFF_NAV_ITEM,
  visibleNavItems,
  type NavItem,
  type NavProject,
} from "./navigation";
export {
  notificationsQuery,
  useNotifications,
  NOTIFICATIONS_PERIOD_MS,
} from "./api/get_notifications";
export { shopOverviewQuery, useShopOverview } from "./api/get_shop_overview";
